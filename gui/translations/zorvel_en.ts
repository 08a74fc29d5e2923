<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AgentRequests</name>
    <message>
        <location filename="../common/agentrequests.cpp" line="62"/>
        <source>The indexing agent could not be reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../common/agentrequests.cpp" line="64"/>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpViewer</name>
    <message>
        <location filename="../shell/helpviewer.cpp" line="47"/>
        <source>Trovarex Help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IndexingParams</name>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="6"/>
        <source>Indexing Parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="30"/>
        <source>Пропустить файлы, индексация которых будет занимать</source>
        <translation>Skip files whose indexing would take</translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="38"/>
        <source>более </source>
        <translation>more than </translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="44"/>
        <source>2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="49"/>
        <source> минут</source>
        <translation> minutes</translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="70"/>
        <source>Не предупреждать о файлах, индексация которых занимает много времени</source>
        <translation>Do not warn about files whose indexing takes a long time</translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="85"/>
        <source>Индексирование следующих файлов может занять много времени. Поставте метки напротив имени файла для того, чтобы возобновить процесс индексации указанного файла.</source>
        <translation>Indexing the following files may take a long time. Tick a file&apos;s name to resume indexing that file.</translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="101"/>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="107"/>
        <source>&amp;Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="113"/>
        <source>&amp;Deselect All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="135"/>
        <source>Set De&amp;fault</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="147"/>
        <source>&amp;OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.ui" line="154"/>
        <source>&amp;Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexingparams.cpp" line="211"/>
        <source>The heavy-file settings were saved to the index&apos;s file; the agent takes them at its next start.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IndicesForUpdateClass</name>
    <message>
        <location filename="../indexdialogs/updateindicesdialog.ui" line="14"/>
        <source>Select indices for update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/updateindicesdialog.ui" line="73"/>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/updateindicesdialog.ui" line="86"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KXFileTypesWizard</name>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.cpp" line="69"/>
        <source>All available files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.cpp" line="193"/>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.cpp" line="194"/>
        <source>Filter list is empty. Select at least one item!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KXFileTypesWizardClass</name>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="9"/>
        <source>Select File Types</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="27"/>
        <source>Save...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="33"/>
        <source>All available files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="41"/>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="42"/>
        <source>2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="50"/>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="57"/>
        <source>Deselect All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="83"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxfiletypeswizard.ui" line="90"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KXIndexWizard</name>
    <message>
        <location filename="../indexdialogs/indexwizardrun.cpp" line="25"/>
        <location filename="../indexdialogs/indexwizardrun.cpp" line="26"/>
        <source>The index was saved, but the indexing agent could not be reached, so it is not being built yet. Start it later with &quot;Update index&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexwizardrun.cpp" line="29"/>
        <location filename="../indexdialogs/indexwizardrun.cpp" line="30"/>
        <source>The index was saved, but the indexing agent could not be reached, so it does not know of the changes yet. Update the index later with &quot;Update index&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/indexwizardrun.cpp" line="35"/>
        <location filename="../indexdialogs/kxindexwizard.cpp" line="318"/>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.cpp" line="263"/>
        <source>Save Index File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.cpp" line="263"/>
        <source>Index (*.dat)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.cpp" line="318"/>
        <source>Index is not set</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KXIndexWizardClass</name>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="8"/>
        <source>Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="27"/>
        <location filename="../indexdialogs/kxindexwizard.ui" line="51"/>
        <location filename="../indexdialogs/kxindexwizard.ui" line="66"/>
        <location filename="../indexdialogs/kxindexwizard.ui" line="88"/>
        <source>Preliminary Indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="29"/>
        <source>Welcome to Kexora</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="30"/>
        <source>By using Kexora You&apos;ll be able to find the needed information in your documents, archives and e-mails considering the morphology peculiarities of the language. The preview feature will let you immediately check the documents found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="32"/>
        <source>To find your documents faster, you need to index all files the search will be applied to. Complete indexing of all files may take some time, however, you should performed just once.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="34"/>
        <source>You may to index all files or just some of them. Indexing Wizard will help you to outline the criteria of files used more often to include them into the index base and speed up the indexing process.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="38"/>
        <source>Click Next to continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="51"/>
        <source>Укажите путь для сохранения индексных файлов</source>
        <translation>Specify where to save the index files</translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="52"/>
        <source>Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="67"/>
        <source>Select disk/folder where you are going to search. You may select as many folder as you want, however, indexing might take quite a while if the selected folder contain a lot of file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="70"/>
        <source>Add net location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="71"/>
        <source>Delete net location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="73"/>
        <source>File Types ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="74"/>
        <source>\/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="75"/>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="89"/>
        <source>Click &quot;Run index&quot; to build index.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="99"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="101"/>
        <source>&lt; Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="103"/>
        <source>Next &gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxindexwizard.ui" line="105"/>
        <source>Run index</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KXSelectIndex</name>
    <message>
        <location filename="../indexdialogs/kxselectindex.cpp" line="92"/>
        <location filename="../indexdialogs/kxselectindex.cpp" line="133"/>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxselectindex.cpp" line="92"/>
        <source>%1 is not an index settings file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxselectindex.cpp" line="123"/>
        <source>Open Index File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxselectindex.cpp" line="123"/>
        <source>Index (*.dat)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxselectindex.cpp" line="133"/>
        <source>Active indices list must be not empty.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KXSelectIndexClass</name>
    <message>
        <location filename="../indexdialogs/kxselectindex.ui" line="14"/>
        <source>Select Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxselectindex.ui" line="62"/>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxselectindex.ui" line="75"/>
        <source>Browse ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxselectindex.ui" line="88"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NetLocationForm</name>
    <message>
        <location filename="../indexdialogs/netlocationform.ui" line="9"/>
        <location filename="../indexdialogs/netlocationform.cpp" line="68"/>
        <source>Add network location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/netlocationform.ui" line="32"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/netlocationform.ui" line="39"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreviewTextCallback</name>
    <message>
        <location filename="../preview/previewdocument.cpp" line="57"/>
        <location filename="../preview/previewdocument.cpp" line="25"/>
        <location filename="../preview/previewdocument.cpp" line="58"/>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/previewdocument.cpp" line="74"/>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/previewdocument.cpp" line="89"/>
        <source>Failed to generate preview</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QAboutDialog</name>
    <message>
        <location filename="../about/qaboutdialog.cpp" line="86"/>
        <source>The following components are used in %1:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../about/qaboutdialog.cpp" line="96"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../about/qaboutdialog.cpp" line="131"/>
        <source>Build %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCautionWidget</name>
    <message>
        <location filename="../homepanel/qcautionwidget.cpp" line="61"/>
        <source>Be carefull: using advanced search settings may cause reduce results!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QKXContentPageSearchEngineTableResult</name>
    <message>
        <location filename="../results/contentpages.cpp" line="195"/>
        <location filename="../results/contentpages.cpp" line="630"/>
        <location filename="../results/contentpages.cpp" line="1077"/>
        <source>No results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="632"/>
        <source>Search failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="634"/>
        <source>Search failed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="754"/>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="755"/>
        <source>Preview as text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="756"/>
        <source>Open Containing folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/defaultapp.cpp" line="120"/>
        <source>Open with %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="846"/>
        <location filename="../results/contentpages.cpp" line="1066"/>
        <source>Show only indexed folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="896"/>
        <location filename="../results/contentpages.cpp" line="1064"/>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="896"/>
        <location filename="../results/contentpages.cpp" line="1064"/>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="909"/>
        <source>Network neighborhood</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="910"/>
        <source>Personal documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="1068"/>
        <source>Folders tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="1068"/>
        <source>Data Cloud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="1069"/>
        <source>Advanced Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/contentpages.cpp" line="1069"/>
        <source>Query builder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QKXHomeMainWindow</name>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="35"/>
        <location filename="../shell/qkxhomemainwindow.cpp" line="36"/>
        <source>English</source>
        <comment>Language name. For example, &apos;Dansk&apos; for &apos;:/kxhome_dk.ts&apos;</comment>
        <translation>English</translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="57"/>
        <location filename="../shell/qkxhomemainwindow.cpp" line="221"/>
        <source>Kexora Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="222"/>
        <location filename="../shell/mainwindowmenus.cpp" line="4"/>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="225"/>
        <location filename="../shell/mainwindowmenus.cpp" line="3"/>
        <source>Delete net location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="226"/>
        <source>&amp;Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="231"/>
        <source>&amp;Status Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="232"/>
        <source>Show S&amp;nippets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="233"/>
        <source>Show &amp;Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="236"/>
        <source>Contents and &amp;Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="167"/>
        <source>F1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="227"/>
        <location filename="../shell/mainwindowmenus.cpp" line="1"/>
        <source>&amp;Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="228"/>
        <source>Agent auto start up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="230"/>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="234"/>
        <source>&amp;Interface Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="235"/>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="223"/>
        <location filename="../shell/mainwindowmenus.cpp" line="3"/>
        <source>Add net location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/indexdialogs/main.cpp" line="96"/>
        <location filename="../shell/mainwindowmenus.cpp" line="55"/>
        <source>Indexing &amp;parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="237"/>
        <source>Check for &amp;Updates...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/qkxhomemainwindow.cpp" line="239"/>
        <source>&amp;About %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowsearch.cpp" line="69"/>
        <source>The executing of your (sub)query: &lt;B&gt;%1&lt;/B&gt; may take a long time.&lt;br&gt;You can return to edititing query string and add some character before &lt;B&gt;*&lt;/B&gt; or attempt execute this query.&lt;br&gt;Do you want to procede execution?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowsearch.cpp" line="86"/>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowmenus.cpp" line="49"/>
        <source>&amp;Stop indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowmenus.cpp" line="50"/>
        <source>C&amp;reate index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowmenus.cpp" line="51"/>
        <source>&amp;Manage index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowmenus.cpp" line="52"/>
        <source>S&amp;elect index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowmenus.cpp" line="53"/>
        <source>&amp;Update index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowmenus.cpp" line="54"/>
        <source>&amp;Clear index</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QKXHomeMainWindowSkinnedPart</name>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="244"/>
        <source>Files on PC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="244"/>
        <source>E-mails</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="422"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1169"/>
        <source>Search for:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homesearch.cpp" line="302"/>
        <location filename="../homepanel/homesearch.cpp" line="407"/>
        <location filename="../homepanel/homesearch.cpp" line="448"/>
        <location filename="../homepanel/homesearch.cpp" line="461"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="445"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="518"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1182"/>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="448"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1170"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1171"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1193"/>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="449"/>
        <source>Stop search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homesearch.cpp" line="160"/>
        <source>Warning!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homesearch.cpp" line="160"/>
        <source>Define a search area</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homesearch.cpp" line="187"/>
        <location filename="../homepanel/homesearch.cpp" line="222"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1176"/>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homesearch.cpp" line="215"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1179"/>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="546"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1190"/>
        <source>URL loaded:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1019"/>
        <source>Folders tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1019"/>
        <source>Data Cloud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1020"/>
        <source>Advanced Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1020"/>
        <source>Query builder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1152"/>
        <source>Office documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1153"/>
        <source>MS Word documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1154"/>
        <source>MS Excel documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1155"/>
        <source>MS PowerPoint documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1156"/>
        <source>Texts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1157"/>
        <source>Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1158"/>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1159"/>
        <source>Video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1160"/>
        <source>Other files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1161"/>
        <source>Attachments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1162"/>
        <source>Archive content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1163"/>
        <source>Filenames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1164"/>
        <source>Show all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1185"/>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1186"/>
        <source>New search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1187"/>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1188"/>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1195"/>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1189"/>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1191"/>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1192"/>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/qkxhomemainwindowskinnedpart.cpp" line="1194"/>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/indexdialogs/main.cpp" line="90"/>
        <location filename="../homepanel/homepanelindexactions.cpp" line="144"/>
        <source>Clear Index-Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/indexdialogs/main.cpp" line="91"/>
        <location filename="../homepanel/homepanelindexactions.cpp" line="145"/>
        <location filename="../app/indexdialogs/main.cpp" line="92"/>
        <source>Would you like to clear your index database now?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelindexactions.cpp" line="80"/>
        <source>The chosen indexes are not being updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelindexactions.cpp" line="137"/>
        <source>The working indexes are not being updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelindexactions.cpp" line="146"/>
        <source>The index also forgets which folders it covers: choose them again with Index &gt; Manage index before the next update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelindexactions.cpp" line="157"/>
        <source>The index was not cleared.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelindexactions.cpp" line="177"/>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelindexactions.cpp" line="178"/>
        <source>The index could not be cleared: another program writes it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelindexactions.cpp" line="183"/>
        <source>The agent does not know that the index was cleared.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelresults.cpp" line="52"/>
        <source>Preview error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/homepanelresults.cpp" line="70"/>
        <source>Open directory error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/resultactions.cpp" line="145"/>
        <source>Failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/resultactions.cpp" line="149"/>
        <source>File not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/resultactions.cpp" line="152"/>
        <source>Access denied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/resultactions.cpp" line="156"/>
        <location filename="../results/resultactions.cpp" line="157"/>
        <source>There is no application associated with the given file name extension
or the file name association is incomplete or invalid.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QKXOnlineUpdate</name>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="74"/>
        <source>Installed version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="76"/>
        <source>Online available version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="81"/>
        <source>Check For Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="101"/>
        <source>Downloading update for Kexora Home...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="114"/>
        <source>Update error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="124"/>
        <source>Try to manually download update from: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="133"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="135"/>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="137"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="139"/>
        <source>Install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="202"/>
        <source>%1 Update Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="203"/>
        <source>Downloading update for %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="223"/>
        <source>No Updates available!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="256"/>
        <source>Cannot create directory for updates.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="262"/>
        <source>Cannot create update.ini</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="349"/>
        <location filename="../update/qkxonlineupdate.cpp" line="454"/>
        <source>Error getting update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="358"/>
        <source>HTTP error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="404"/>
        <source>The update description failed verification.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="412"/>
        <source>Update info corrupt or not avaliable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../update/qkxonlineupdate.cpp" line="436"/>
        <source>Cannot create setup.exe</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QKXSearchResultModelFile</name>
    <message>
        <location filename="../../search/resultmodels.cpp" line="304"/>
        <location filename="../../search/resultmodels.cpp" line="358"/>
        <source>Relevance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="305"/>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="306"/>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="307"/>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="308"/>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="309"/>
        <location filename="../../search/resultmodels.cpp" line="362"/>
        <source>Date/Time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QKXSearchResultModelMail</name>
    <message>
        <location filename="../../search/resultmodels.cpp" line="358"/>
        <location filename="../../search/resultmodels.cpp" line="304"/>
        <source>Relevance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="359"/>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="360"/>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="361"/>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="362"/>
        <location filename="../../search/resultmodels.cpp" line="309"/>
        <source>Date/Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="363"/>
        <source>Attachment</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="64"/>
        <source>&lt;b&gt;Now performing:&lt;/b&gt; You&apos;re about start searching files on Your PC and LAN. Enter keyword
 and press &quot;Find&quot; to start searching.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="68"/>
        <location filename="../homepanel/statusbarmanager.cpp" line="210"/>
        <location filename="../homepanel/statusbarmanager.cpp" line="239"/>
        <source>Now searching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="70"/>
        <source>&lt;b&gt;Search&lt;/b&gt; paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="72"/>
        <location filename="../homepanel/statusbarmanager.cpp" line="229"/>
        <source>&lt;b&gt;Search&lt;/b&gt; continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="74"/>
        <source>&lt;b&gt;Search&lt;/b&gt; aborted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="76"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done. Search time: %1, display time: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="79"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="83"/>
        <source>Search failed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="84"/>
        <source>Search failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="86"/>
        <source>&lt;b&gt;Search&lt;/b&gt; failed with %1 at %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="91"/>
        <location filename="../homepanel/statusbarmanager.cpp" line="94"/>
        <location filename="../homepanel/statusbarmanager.cpp" line="303"/>
        <source>Now indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="96"/>
        <source>Indexing aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="98"/>
        <source>Indexing stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="100"/>
        <source>Packing indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="102"/>
        <source>Indexing completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="104"/>
        <source>Index is deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="106"/>
        <source>Waiting completion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanel/statusbarmanager.cpp" line="412"/>
        <source>Indexing aborted. There is no free space on a disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/browsegallery/main.cpp" line="71"/>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../app/browsegallery/main.cpp" line="71"/>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../shell/mainwindowsearch.cpp" line="73"/>
        <source>Warning!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="41"/>
        <source>%1 TB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="43"/>
        <source>%1 GB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="45"/>
        <source>%1 MB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="47"/>
        <source>%1 KB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/resultmodels.cpp" line="48"/>
        <source>%1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QValidRangeDateSizeDlgClass</name>
    <message>
        <location filename="../results/searchdialogs.cpp" line="46"/>
        <source>Проверка валидности диапазонов дат и размеров файлов</source>
        <translation>Checking the date and file size ranges</translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="50"/>
        <source>Внимание!</source>
        <translation>Attention!</translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="53"/>
        <source>Вы установили неправильный диапазон даты или размер файлов в закладке &quot;Advanced Search&quot;. </source>
        <translation>You have set a wrong date range or file size range on the tab &quot;Advanced Search&quot;. </translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="55"/>
        <source>Введите корректные данные и повторите запрос.</source>
        <translation>Enter correct values and repeat the query.</translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="61"/>
        <location filename="../results/searchdialogs.cpp" line="104"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QueryRefusal</name>
    <message>
        <location filename="../../search/queryrefusal.cpp" line="89"/>
        <location filename="../../search/queryrefusal.cpp" line="90"/>
        <source>A quotation mark has no closing pair. Close the phrase or remove the quotation mark.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/queryrefusal.cpp" line="93"/>
        <location filename="../../search/queryrefusal.cpp" line="94"/>
        <source>A bracket has no pair. Close each opening bracket or remove the stray one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/queryrefusal.cpp" line="97"/>
        <location filename="../../search/queryrefusal.cpp" line="98"/>
        <source>A word cannot begin with * or ?. Type at least one letter before the wildcard.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/queryrefusal.cpp" line="101"/>
        <source>The query has no word to search for. Type a word.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../../search/queryrefusal.cpp" line="105"/>
        <source>The query could not be understood. Check its operators.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateIndicesDialog</name>
    <message>
        <location filename="../indexdialogs/updateindicesdialog.cpp" line="42"/>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/updateindicesdialog.cpp" line="42"/>
        <source>Indices for update list must be not empty.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VFSBrowseModel</name>
    <message>
        <location filename="../browse/vfsbrowsemodel.cpp" line="388"/>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../browse/vfsbrowsemodel.cpp" line="390"/>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WebView</name>
    <message>
        <location filename="../web/webengineview.cpp" line="147"/>
        <source>Web pages are not shown while the program runs as root.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../web/webengineview.cpp" line="165"/>
        <source>This build shows no web pages.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WordCloudWidget</name>
    <message>
        <location filename="../cloud/wordcloudwidget.cpp" line="256"/>
        <source>The data cloud is unavailable during direct searching.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kxYesNoWindowClass</name>
    <message>
        <location filename="../indexdialogs/kxyesnowindow.ui" line="90"/>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../indexdialogs/kxyesnowindow.ui" line="106"/>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AdvancedSearchPageUI</name>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="101"/>
        <location filename="../results/advancedsearchpage.cpp" line="239"/>
        <source>AdvancedSearchPage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="240"/>
        <source>Advanced Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="241"/>
        <source>Fuzzy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="242"/>
        <location filename="../results/advancedsearchpage.cpp" line="411"/>
        <source>-</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="243"/>
        <location filename="../results/advancedsearchpage.cpp" line="411"/>
        <source>+</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="244"/>
        <source>Search metadata</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="245"/>
        <source>Case Sensitive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="246"/>
        <source>Direct Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="247"/>
        <source>Search in Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="248"/>
        <source>Date search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="249"/>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="250"/>
        <source>Last month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="251"/>
        <source>Last week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="252"/>
        <location filename="../results/advancedsearchpage.cpp" line="257"/>
        <source>Choose range</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="253"/>
        <source>since</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="254"/>
        <location filename="../results/advancedsearchpage.cpp" line="259"/>
        <source>to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="255"/>
        <source>Size search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="256"/>
        <source>Any size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="258"/>
        <source>from</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="261"/>
        <source>Kb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="261"/>
        <source>Mb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="261"/>
        <source>Gb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="262"/>
        <source>Template for formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="263"/>
        <source>Use file mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="264"/>
        <source>Data Cloud select condition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="265"/>
        <source>AND</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/advancedsearchpage.cpp" line="266"/>
        <source>OR</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KXPreviewDialogClass</name>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="129"/>
        <source>Named Entities</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="217"/>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="241"/>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="251"/>
        <source>Mtching X of Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="275"/>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="278"/>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="161"/>
        <location filename="../preview/kxpreviewdialog.cpp" line="440"/>
        <source>Match %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="162"/>
        <location filename="../preview/kxpreviewdialog.cpp" line="448"/>
        <source> of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="356"/>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="372"/>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="377"/>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="382"/>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="361"/>
        <source>Mon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="361"/>
        <source>Tue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="361"/>
        <source>Wed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="361"/>
        <source>Thu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="361"/>
        <source>Fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="361"/>
        <source>Sat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="361"/>
        <source>Sun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="362"/>
        <source>Jan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="362"/>
        <source>Feb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="362"/>
        <source>Mar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="362"/>
        <source>Apr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="362"/>
        <source>May</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="362"/>
        <source>Jun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="363"/>
        <source>Jul</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="363"/>
        <source>Aug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="363"/>
        <source>Sep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="363"/>
        <source>Oct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="363"/>
        <source>Nov</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../preview/kxpreviewdialog.cpp" line="363"/>
        <source>Dec</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QueryBuilderPageClass</name>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="50"/>
        <location filename="../results/querybuilderpage.cpp" line="153"/>
        <source>QueryBuilderPage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="154"/>
        <source>Boolean operators</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="155"/>
        <source>all these words:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="156"/>
        <source>this exact wording or phrase:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="157"/>
        <source>one or more of these words:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="158"/>
        <source>not including any of these words:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="159"/>
        <source>Boosting a term</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="160"/>
        <source>Weights of terms </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="161"/>
        <source>are</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="162"/>
        <source>times as many as weights of these terms:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="163"/>
        <source>Proximity search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="164"/>
        <source>Terms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="165"/>
        <source>Max distance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="166"/>
        <source>terms long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="167"/>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/querybuilderpage.cpp" line="168"/>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QFoldersTreeWindowClass</name>
    <message>
        <location filename="../results/searchdialogs.cpp" line="134"/>
        <source>Search in not indexing folders</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="153"/>
        <source>Please note!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="154"/>
        <source>The information in the selected folder (folders) not indexing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="156"/>
        <source>You can search in these folders without previous indexing by clicking on the button &quot;Direct Search&quot;. To  search exclusively in indexed folders, use the button &quot;Ignore.&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="159"/>
        <source>Choose corresponding point of the menu:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="161"/>
        <source>Direct search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="162"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="163"/>
        <source>Ignore</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QKXNoResultDialogClass</name>
    <message>
        <location filename="../results/searchdialogs.cpp" line="82"/>
        <source>No results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="92"/>
        <source>No files matching your query have been found while searching. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="97"/>
        <source>You may try to change the keywords or change/update the target destination for indexing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="61"/>
        <location filename="../results/searchdialogs.cpp" line="104"/>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../results/searchdialogs.cpp" line="106"/>
        <source>Always show this warning</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
    <context>
        <name>HelpViewer</name>
        <message>
            <location filename="../helpviewer.cpp" line="47" />
            <source>Trovarex Help</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>KXPreviewDialogClass</name>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Named Entities</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Preview</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Find</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Mtching X of Y</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Print</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Close</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Match %1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source> of %2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>From</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Date</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>To</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>File</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Mon</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Tue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Wed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Thu</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Fri</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Sat</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Sun</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Jan</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Feb</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Mar</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Apr</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>May</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Jun</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Jul</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Aug</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Sep</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Oct</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Nov</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Dec</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>PreviewTextCallback</name>
        <message>
            <location filename="../previewdocument.cpp" />
            <source>Subject</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../previewdocument.cpp" />
            <source>file</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../previewdocument.cpp" />
            <source>Failed to generate preview</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QCautionWidget</name>
        <message>
            <location filename="../qcautionwidget.cpp" line="61" />
            <source>Be carefull: using advanced search settings may cause reduce results!</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QFoldersTreeWindowClass</name>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Search in not indexing folders</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Please note!</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>The information in the selected folder (folders) not indexing.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>You can search in these folders without previous indexing by clicking on the button "Direct Search". To  search exclusively in indexed folders, use the button "Ignore."</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Choose corresponding point of the menu:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Direct search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Cancel</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Ignore</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QKXContentPageWeb</name>
        <message>
            <location filename="../contentpages.cpp" line="130" />
            <source>This build shows no web pages.</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QKXHomeMainWindow</name>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="31" />
            <source>English</source>
            <comment>Language name. For example, 'Dansk' for ':/kxhome_dk.ts'</comment>
            <translation>English</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="53" />
            <location filename="../qkxhomemainwindow.cpp" line="208" />
            <source>Kexora Home</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="209" />
            <source>&amp;File</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="211" />
            <source>Delete net location</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="212" />
            <source>&amp;Exit</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="216" />
            <source>&amp;Status Bar</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="217" />
            <source>Show S&amp;nippets</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="218" />
            <source>Show &amp;Preview</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="221" />
            <source>Contents and &amp;Index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="222" />
            <source>F1</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="213" />
            <source>&amp;Index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="214" />
            <source>Agent auto start up</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="215" />
            <source>&amp;View</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="219" />
            <source>&amp;Interface Language</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="220" />
            <source>&amp;Help</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" />
            <source>Add net location</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>&amp;Stop indexing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>C&amp;reate index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>&amp;Manage index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>S&amp;elect index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>&amp;Update index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>&amp;Clear index</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>Indexing &amp;parameters</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" />
            <source>Check for &amp;Updates...</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" />
            <source>&amp;About %1</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QKXHomeMainWindowSkinnedPart</name>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="217" />
            <source>Files on PC</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="217" />
            <source>E-mails</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="406" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1201" />
            <source>Search for:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="429" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="504" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="561" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="568" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1209" />
            <source>Find</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="432" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1202" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1203" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1218" />
            <source>Stop</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="433" />
            <source>Stop search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="542" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="555" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1207" />
            <source>Pause</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="549" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1206" />
            <source>Continue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="585" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1215" />
            <source>URL loaded:</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1050" />
            <source>Folders tree</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1050" />
            <source>Data Cloud</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1051" />
            <source>Advanced Search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1051" />
            <source>Query builder</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1184" />
            <source>Office documents</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1185" />
            <source>MS Word documents</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1186" />
            <source>MS Excel documents</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1187" />
            <source>MS PowerPoint documents</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1188" />
            <source>Texts</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1189" />
            <source>Images</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1190" />
            <source>Audio</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1191" />
            <source>Video</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1192" />
            <source>Other files</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1193" />
            <source>Attachments</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1194" />
            <source>Archive content</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1195" />
            <source>Filenames</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1196" />
            <source>Show all</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1210" />
            <source>Search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1211" />
            <source>New search</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1212" />
            <source>Open</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1213" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1220" />
            <source>Print</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1214" />
            <source>Help</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1216" />
            <source>Forward</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1217" />
            <source>Back</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1219" />
            <source>Refresh</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QKXNoResultDialogClass</name>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>No results</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>No files matching your query have been found while searching. </source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>You may try to change the keywords or change/update the target destination for indexing.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>OK</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Always show this warning</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <location filename="../statusbarmanager.cpp" line="62" />
            <source>&lt;b&gt;Now performing:&lt;/b&gt; You're about start searching files on Your PC and LAN. Enter keyword
 and press "Find" to start searching.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="66" />
            <location filename="../statusbarmanager.cpp" line="197" />
            <location filename="../statusbarmanager.cpp" line="227" />
            <source>Now searching</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="68" />
            <source>&lt;b&gt;Search&lt;/b&gt; paused</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="70" />
            <location filename="../statusbarmanager.cpp" line="217" />
            <source>&lt;b&gt;Search&lt;/b&gt; continue</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="72" />
            <source>&lt;b&gt;Search&lt;/b&gt; aborted.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="74" />
            <source>&lt;b&gt;Search&lt;/b&gt; done. Search time: %1, display time: %2</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="77" />
            <source>&lt;b&gt;Search&lt;/b&gt; done.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="79" />
            <source>Search failed.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="81" />
            <source>&lt;b&gt;Search&lt;/b&gt; failed with %1 at %2.</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="86" />
            <location filename="../statusbarmanager.cpp" line="88" />
            <location filename="../statusbarmanager.cpp" line="297" />
            <source>Now indexing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="90" />
            <source>Indexing aborted</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="92" />
            <source>Indexing stopped</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="94" />
            <source>Packing indexing</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="96" />
            <source>Indexing completed</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="98" />
            <source>Index is deleted</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="100" />
            <source>Waiting completion</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="420" />
            <source>Indexing aborted. There is no free space on a disk</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>QValidRangeDateSizeDlgClass</name>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Проверка валидности диапазонов дат и размеров файлов</source>
            <translation>Checking the date and file size ranges</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Внимание!</source>
            <translation>Attention!</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Вы установили неправильный диапазон даты или размер файлов в закладке "Advanced Search". </source>
            <translation>You have set a wrong date range or file size range on the tab "Advanced Search". </translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Введите корректные данные и повторите запрос.</source>
            <translation>Enter correct values and repeat the query.</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
    </context>
    <context>
        <name>VFSBrowseModel</name>
        <message>
            <location filename="../vfsbrowsemodel.cpp" line="376" />
            <source>Path</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../vfsbrowsemodel.cpp" line="378" />
            <source>Results</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>WordCloudWidget</name>
        <message>
            <location filename="../wordcloudwidget.cpp" line="253" />
            <source>The data cloud is unavailable during direct searching.</source>
            <translation type="unfinished" />
        </message>
    </context>
</TS>

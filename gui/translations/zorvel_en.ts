<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>HelpViewer</name>
    <message>
        <location filename="../helpviewer.cpp" line="47"/>
        <source>Trovarex Help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePanelPlaceholder</name>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="116"/>
        <source>Trovarex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="117"/>
        <source>Desktop search for your files and mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="118"/>
        <source>Documents, archives and mail are found by the words they contain. The indexing agent keeps the indexes up to date in the background.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KXPreviewDialogClass</name>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Named Entities</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Mtching X of Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Match %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source> of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>From</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>To</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Mon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Tue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Wed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Thu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Sat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Sun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Jan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Feb</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Mar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Apr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>May</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Jun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Jul</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Aug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Sep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Oct</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Nov</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Dec</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreviewTextCallback</name>
    <message>
        <location filename="../previewdocument.cpp"/>
        <source>Subject</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../previewdocument.cpp"/>
        <source>file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../previewdocument.cpp"/>
        <source>Failed to generate preview</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCautionWidget</name>
    <message>
        <location filename="../qcautionwidget.cpp" line="61"/>
        <source>Be carefull: using advanced search settings may cause reduce results!</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QKXHomeMainWindow</name>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="31"/>
        <source>English</source>
        <comment>Language name. For example, &apos;Dansk&apos; for &apos;:/kxhome_dk.ts&apos;</comment>
        <translation>English</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="53"/>
        <location filename="../qkxhomemainwindow.cpp" line="196"/>
        <source>Kexora Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="197"/>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="198"/>
        <source>Delete net location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="199"/>
        <source>&amp;Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="203"/>
        <source>&amp;Status Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="204"/>
        <source>Show S&amp;nippets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="205"/>
        <source>Show &amp;Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="208"/>
        <source>Contents and &amp;Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="209"/>
        <source>F1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="200"/>
        <source>&amp;Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="201"/>
        <source>Agent auto start up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="202"/>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="206"/>
        <source>&amp;Interface Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="207"/>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../statusbarmanager.cpp" line="62"/>
        <source>&lt;b&gt;Now performing:&lt;/b&gt; You&apos;re about start searching files on Your PC and LAN. Enter keyword
 and press &quot;Find&quot; to start searching.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="66"/>
        <location filename="../statusbarmanager.cpp" line="197"/>
        <location filename="../statusbarmanager.cpp" line="227"/>
        <source>Now searching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="68"/>
        <source>&lt;b&gt;Search&lt;/b&gt; paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="70"/>
        <location filename="../statusbarmanager.cpp" line="217"/>
        <source>&lt;b&gt;Search&lt;/b&gt; continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="72"/>
        <source>&lt;b&gt;Search&lt;/b&gt; aborted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="74"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done. Search time: %1, display time: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="77"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="79"/>
        <source>Search failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="81"/>
        <source>&lt;b&gt;Search&lt;/b&gt; failed with %1 at %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="86"/>
        <location filename="../statusbarmanager.cpp" line="88"/>
        <location filename="../statusbarmanager.cpp" line="304"/>
        <source>Now indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="90"/>
        <source>Indexing aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="92"/>
        <source>Indexing stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="94"/>
        <source>Packing indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="96"/>
        <source>Indexing completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="98"/>
        <source>Index is deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="100"/>
        <source>Waiting completion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="427"/>
        <source>Indexing aborted. There is no free space on a disk</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

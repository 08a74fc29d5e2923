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
        <location filename="../homepanelplaceholder.cpp" line="80"/>
        <source>Trovarex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="81"/>
        <source>Desktop search for your files and mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="82"/>
        <source>Documents, archives and mail are found by the words they contain. The indexing agent keeps the indexes up to date in the background.</source>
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
        <location filename="../qkxhomemainwindow.cpp" line="32"/>
        <source>English</source>
        <comment>Language name. For example, &apos;Dansk&apos; for &apos;:/kxhome_dk.ts&apos;</comment>
        <translation>English</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="53"/>
        <location filename="../qkxhomemainwindow.cpp" line="188"/>
        <source>Kexora Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="189"/>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="190"/>
        <source>E&amp;xit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="191"/>
        <source>&amp;Index</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="192"/>
        <source>Agent auto start up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="193"/>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="194"/>
        <source>&amp;Status bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="195"/>
        <source>Show s&amp;nippets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="196"/>
        <source>Show &amp;preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="197"/>
        <source>&amp;Interface Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="198"/>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="199"/>
        <source>&amp;Contents</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../statusbarmanager.cpp" line="55"/>
        <source>&lt;b&gt;Now performing:&lt;/b&gt; You&apos;re about start searching files on Your PC and LAN. Enter keyword
 and press &quot;Find&quot; to start searching.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="58"/>
        <location filename="../statusbarmanager.cpp" line="189"/>
        <location filename="../statusbarmanager.cpp" line="219"/>
        <source>Now searching</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="60"/>
        <source>&lt;b&gt;Search&lt;/b&gt; paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="62"/>
        <location filename="../statusbarmanager.cpp" line="209"/>
        <source>&lt;b&gt;Search&lt;/b&gt; continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="64"/>
        <source>&lt;b&gt;Search&lt;/b&gt; aborted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="66"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done. Search time: %1, display time: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="69"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="71"/>
        <source>Search failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="73"/>
        <source>&lt;b&gt;Search&lt;/b&gt; failed with %1 at %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="78"/>
        <location filename="../statusbarmanager.cpp" line="80"/>
        <location filename="../statusbarmanager.cpp" line="296"/>
        <source>Now indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="82"/>
        <source>Indexing aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="84"/>
        <source>Indexing stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="86"/>
        <source>Packing indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="88"/>
        <source>Indexing completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="90"/>
        <source>Index is deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="92"/>
        <source>Waiting completion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="419"/>
        <source>Indexing aborted. There is no free space on a disk</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

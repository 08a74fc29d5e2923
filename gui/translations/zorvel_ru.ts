<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>HelpViewer</name>
    <message>
        <location filename="../helpviewer.cpp" line="47"/>
        <source>Trovarex Help</source>
        <translation>Справка Trovarex</translation>
    </message>
</context>
<context>
    <name>HomePanelPlaceholder</name>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="80"/>
        <source>Trovarex</source>
        <translation>Trovarex</translation>
    </message>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="81"/>
        <source>Desktop search for your files and mail</source>
        <translation>Поиск по вашим файлам и почте</translation>
    </message>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="82"/>
        <source>Documents, archives and mail are found by the words they contain. The indexing agent keeps the indexes up to date in the background.</source>
        <translation>Документы, архивы и письма находятся по словам, которые в них есть. Агент индексирования поддерживает индексы в актуальном состоянии в фоновом режиме.</translation>
    </message>
</context>
<context>
    <name>QCautionWidget</name>
    <message>
        <location filename="../qcautionwidget.cpp" line="61"/>
        <source>Be carefull: using advanced search settings may cause reduce results!</source>
        <translation>Осторожно: расширенные настройки поиска могут сократить число результатов!</translation>
    </message>
</context>
<context>
    <name>QKXHomeMainWindow</name>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="32"/>
        <source>English</source>
        <comment>Language name. For example, &apos;Dansk&apos; for &apos;:/kxhome_dk.ts&apos;</comment>
        <translation>Русский</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="53"/>
        <location filename="../qkxhomemainwindow.cpp" line="188"/>
        <source>Kexora Home</source>
        <translation>Kexora Home</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="189"/>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="190"/>
        <source>E&amp;xit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="191"/>
        <source>&amp;Index</source>
        <translation>&amp;Индекс</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="192"/>
        <source>Agent auto start up</source>
        <translation>Автозапуск агента</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="193"/>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="194"/>
        <source>&amp;Status bar</source>
        <translation>&amp;Строка состояния</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="195"/>
        <source>Show s&amp;nippets</source>
        <translation>Показывать &amp;фрагменты</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="196"/>
        <source>Show &amp;preview</source>
        <translation>Показывать &amp;просмотр</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="197"/>
        <source>&amp;Interface Language</source>
        <translation>&amp;Язык интерфейса</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="198"/>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="199"/>
        <source>&amp;Contents</source>
        <translation>&amp;Содержание</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../statusbarmanager.cpp" line="55"/>
        <source>&lt;b&gt;Now performing:&lt;/b&gt; You&apos;re about start searching files on Your PC and LAN. Enter keyword
 and press &quot;Find&quot; to start searching.</source>
        <translation>&lt;b&gt;Сейчас:&lt;/b&gt; Вы можете начать поиск файлов на компьютере и в локальной сети. Введите ключевое слово
 и нажмите «Найти», чтобы начать поиск.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="58"/>
        <location filename="../statusbarmanager.cpp" line="189"/>
        <location filename="../statusbarmanager.cpp" line="219"/>
        <source>Now searching</source>
        <translation>Идёт поиск</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="60"/>
        <source>&lt;b&gt;Search&lt;/b&gt; paused</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; приостановлен</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="62"/>
        <location filename="../statusbarmanager.cpp" line="209"/>
        <source>&lt;b&gt;Search&lt;/b&gt; continue</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; продолжается</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="64"/>
        <source>&lt;b&gt;Search&lt;/b&gt; aborted.</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; прерван.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="66"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done. Search time: %1, display time: %2</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; завершён. Время поиска: %1, время вывода: %2</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="69"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done.</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; завершён.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="71"/>
        <source>Search failed.</source>
        <translation>Ошибка поиска.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="73"/>
        <source>&lt;b&gt;Search&lt;/b&gt; failed with %1 at %2.</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; завершился ошибкой %1 в %2.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="78"/>
        <location filename="../statusbarmanager.cpp" line="80"/>
        <location filename="../statusbarmanager.cpp" line="296"/>
        <source>Now indexing</source>
        <translation>Идёт индексирование</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="82"/>
        <source>Indexing aborted</source>
        <translation>Индексирование прервано</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="84"/>
        <source>Indexing stopped</source>
        <translation>Индексирование остановлено</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="86"/>
        <source>Packing indexing</source>
        <translation>Сжатие индекса</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="88"/>
        <source>Indexing completed</source>
        <translation>Индексирование завершено</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="90"/>
        <source>Index is deleted</source>
        <translation>Индекс удалён</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="92"/>
        <source>Waiting completion</source>
        <translation>Ожидание завершения</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="419"/>
        <source>Indexing aborted. There is no free space on a disk</source>
        <translation>Индексирование прервано. На диске нет свободного места</translation>
    </message>
</context>
</TS>

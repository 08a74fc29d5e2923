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
        <location filename="../homepanelplaceholder.cpp" line="116"/>
        <source>Trovarex</source>
        <translation>Trovarex</translation>
    </message>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="117"/>
        <source>Desktop search for your files and mail</source>
        <translation>Поиск по вашим файлам и почте</translation>
    </message>
    <message>
        <location filename="../homepanelplaceholder.cpp" line="118"/>
        <source>Documents, archives and mail are found by the words they contain. The indexing agent keeps the indexes up to date in the background.</source>
        <translation>Документы, архивы и письма находятся по словам, которые в них есть. Агент индексирования поддерживает индексы в актуальном состоянии в фоновом режиме.</translation>
    </message>
</context>
<context>
    <name>KXPreviewDialogClass</name>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Named Entities</source>
        <translation>Именованные сущности</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Preview</source>
        <translation>Просмотр</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Mtching X of Y</source>
        <translation>Совпадение X из Y</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Match %1</source>
        <translation>Совпадение %1</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source> of %2</source>
        <translation> из %2</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>From</source>
        <translation>От</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>To</source>
        <translation>Кому</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Mon</source>
        <translation>Пн</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Tue</source>
        <translation>Вт</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Wed</source>
        <translation>Ср</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Thu</source>
        <translation>Чт</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Fri</source>
        <translation>Пт</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Sat</source>
        <translation>Сб</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Sun</source>
        <translation>Вс</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Jan</source>
        <translation>янв</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Feb</source>
        <translation>фев</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Mar</source>
        <translation>мар</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Apr</source>
        <translation>апр</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>May</source>
        <translation>мая</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Jun</source>
        <translation>июн</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Jul</source>
        <translation>июл</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Aug</source>
        <translation>авг</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Sep</source>
        <translation>сен</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Oct</source>
        <translation>окт</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Nov</source>
        <translation>ноя</translation>
    </message>
    <message>
        <location filename="../kxpreviewdialog.cpp"/>
        <source>Dec</source>
        <translation>дек</translation>
    </message>
</context>
<context>
    <name>PreviewTextCallback</name>
    <message>
        <location filename="../previewdocument.cpp"/>
        <source>Subject</source>
        <translation>Тема</translation>
    </message>
    <message>
        <location filename="../previewdocument.cpp"/>
        <source>file</source>
        <translation>файл</translation>
    </message>
    <message>
        <location filename="../previewdocument.cpp"/>
        <source>Failed to generate preview</source>
        <translation>Не удалось построить просмотр</translation>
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
        <location filename="../qkxhomemainwindow.cpp" line="31"/>
        <source>English</source>
        <comment>Language name. For example, &apos;Dansk&apos; for &apos;:/kxhome_dk.ts&apos;</comment>
        <translation>Русский</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="53"/>
        <location filename="../qkxhomemainwindow.cpp" line="196"/>
        <source>Kexora Home</source>
        <translation>Kexora Home</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="197"/>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="198"/>
        <source>Delete net location</source>
        <translation>Удалить сетевое расположение</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="199"/>
        <source>&amp;Exit</source>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="203"/>
        <source>&amp;Status Bar</source>
        <translation>&amp;Строка состояния</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="204"/>
        <source>Show S&amp;nippets</source>
        <translation>Показывать &amp;фрагменты</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="205"/>
        <source>Show &amp;Preview</source>
        <translation>Показывать &amp;просмотр</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="208"/>
        <source>Contents and &amp;Index</source>
        <translation>&amp;Содержание и указатель</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="209"/>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="200"/>
        <source>&amp;Index</source>
        <translation>&amp;Индекс</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="201"/>
        <source>Agent auto start up</source>
        <translation>Автозапуск агента</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="202"/>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="206"/>
        <source>&amp;Interface Language</source>
        <translation>&amp;Язык интерфейса</translation>
    </message>
    <message>
        <location filename="../qkxhomemainwindow.cpp" line="207"/>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../statusbarmanager.cpp" line="62"/>
        <source>&lt;b&gt;Now performing:&lt;/b&gt; You&apos;re about start searching files on Your PC and LAN. Enter keyword
 and press &quot;Find&quot; to start searching.</source>
        <translation>&lt;b&gt;Сейчас:&lt;/b&gt; Вы можете начать поиск файлов на компьютере и в локальной сети. Введите ключевое слово
 и нажмите «Найти», чтобы начать поиск.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="66"/>
        <location filename="../statusbarmanager.cpp" line="197"/>
        <location filename="../statusbarmanager.cpp" line="227"/>
        <source>Now searching</source>
        <translation>Идёт поиск</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="68"/>
        <source>&lt;b&gt;Search&lt;/b&gt; paused</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; приостановлен</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="70"/>
        <location filename="../statusbarmanager.cpp" line="217"/>
        <source>&lt;b&gt;Search&lt;/b&gt; continue</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; продолжается</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="72"/>
        <source>&lt;b&gt;Search&lt;/b&gt; aborted.</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; прерван.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="74"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done. Search time: %1, display time: %2</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; завершён. Время поиска: %1, время вывода: %2</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="77"/>
        <source>&lt;b&gt;Search&lt;/b&gt; done.</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; завершён.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="79"/>
        <source>Search failed.</source>
        <translation>Ошибка поиска.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="81"/>
        <source>&lt;b&gt;Search&lt;/b&gt; failed with %1 at %2.</source>
        <translation>&lt;b&gt;Поиск&lt;/b&gt; завершился ошибкой %1 в %2.</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="86"/>
        <location filename="../statusbarmanager.cpp" line="88"/>
        <location filename="../statusbarmanager.cpp" line="304"/>
        <source>Now indexing</source>
        <translation>Идёт индексирование</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="90"/>
        <source>Indexing aborted</source>
        <translation>Индексирование прервано</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="92"/>
        <source>Indexing stopped</source>
        <translation>Индексирование остановлено</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="94"/>
        <source>Packing indexing</source>
        <translation>Сжатие индекса</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="96"/>
        <source>Indexing completed</source>
        <translation>Индексирование завершено</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="98"/>
        <source>Index is deleted</source>
        <translation>Индекс удалён</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="100"/>
        <source>Waiting completion</source>
        <translation>Ожидание завершения</translation>
    </message>
    <message>
        <location filename="../statusbarmanager.cpp" line="427"/>
        <source>Indexing aborted. There is no free space on a disk</source>
        <translation>Индексирование прервано. На диске нет свободного места</translation>
    </message>
</context>
</TS>

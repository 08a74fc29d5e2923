<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
    <context>
        <name>HelpViewer</name>
        <message>
            <location filename="../helpviewer.cpp" line="47" />
            <source>Trovarex Help</source>
            <translation>Справка Trovarex</translation>
        </message>
    </context>
    <context>
        <name>KXPreviewDialogClass</name>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Named Entities</source>
            <translation>Именованные сущности</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Preview</source>
            <translation>Просмотр</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Find</source>
            <translation>Найти</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Mtching X of Y</source>
            <translation>Совпадение X из Y</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Print</source>
            <translation>Печать</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Close</source>
            <translation>Закрыть</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Match %1</source>
            <translation>Совпадение %1</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source> of %2</source>
            <translation> из %2</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>From</source>
            <translation>От</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Date</source>
            <translation>Дата</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>To</source>
            <translation>Кому</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>File</source>
            <translation>Файл</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Mon</source>
            <translation>Пн</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Tue</source>
            <translation>Вт</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Wed</source>
            <translation>Ср</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Thu</source>
            <translation>Чт</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Fri</source>
            <translation>Пт</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Sat</source>
            <translation>Сб</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Sun</source>
            <translation>Вс</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Jan</source>
            <translation>янв</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Feb</source>
            <translation>фев</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Mar</source>
            <translation>мар</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Apr</source>
            <translation>апр</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>May</source>
            <translation>мая</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Jun</source>
            <translation>июн</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Jul</source>
            <translation>июл</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Aug</source>
            <translation>авг</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Sep</source>
            <translation>сен</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Oct</source>
            <translation>окт</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Nov</source>
            <translation>ноя</translation>
        </message>
        <message>
            <location filename="../kxpreviewdialog.cpp" />
            <source>Dec</source>
            <translation>дек</translation>
        </message>
    </context>
    <context>
        <name>PreviewTextCallback</name>
        <message>
            <location filename="../previewdocument.cpp" />
            <source>Subject</source>
            <translation>Тема</translation>
        </message>
        <message>
            <location filename="../previewdocument.cpp" />
            <source>file</source>
            <translation>файл</translation>
        </message>
        <message>
            <location filename="../previewdocument.cpp" />
            <source>Failed to generate preview</source>
            <translation>Не удалось построить просмотр</translation>
        </message>
    </context>
    <context>
        <name>QCautionWidget</name>
        <message>
            <location filename="../qcautionwidget.cpp" line="61" />
            <source>Be carefull: using advanced search settings may cause reduce results!</source>
            <translation>Осторожно: расширенные настройки поиска могут сократить число результатов!</translation>
        </message>
    </context>
    <context>
        <name>QFoldersTreeWindowClass</name>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Search in not indexing folders</source>
            <translation>Поиск в неиндексированных папках</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Please note!</source>
            <translation>Обратите внимание!</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>The information in the selected folder (folders) not indexing.</source>
            <translation>Информация в выбранной папке (папках) не проиндексирована.</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>You can search in these folders without previous indexing by clicking on the button "Direct Search". To  search exclusively in indexed folders, use the button "Ignore."</source>
            <translation>Вы можете искать в этих папках без предварительной индексации, нажав кнопку "Прямой поиск". Чтобы искать только в проиндексированных папках, нажмите кнопку "Пропустить".</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Choose corresponding point of the menu:</source>
            <translation>Выберите соответствующий пункт:</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Direct search</source>
            <translation>Прямой поиск</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Ignore</source>
            <translation>Пропустить</translation>
        </message>
    </context>
    <context>
        <name>QKXContentPageWeb</name>
        <message>
            <location filename="../contentpages.cpp" line="130" />
            <source>This build shows no web pages.</source>
            <translation>В этой сборке веб-страницы не показываются.</translation>
        </message>
    </context>
    <context>
        <name>QKXHomeMainWindow</name>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="31" />
            <source>English</source>
            <comment>Language name. For example, 'Dansk' for ':/kxhome_dk.ts'</comment>
            <translation>Русский</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="53" />
            <location filename="../qkxhomemainwindow.cpp" line="208" />
            <source>Kexora Home</source>
            <translation>Kexora Home</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="209" />
            <source>&amp;File</source>
            <translation>&amp;Файл</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="211" />
            <source>Delete net location</source>
            <translation>Удалить сетевое расположение</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="212" />
            <source>&amp;Exit</source>
            <translation>В&amp;ыход</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="216" />
            <source>&amp;Status Bar</source>
            <translation>&amp;Строка состояния</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="217" />
            <source>Show S&amp;nippets</source>
            <translation>Показывать &amp;фрагменты</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="218" />
            <source>Show &amp;Preview</source>
            <translation>Показывать &amp;просмотр</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="221" />
            <source>Contents and &amp;Index</source>
            <translation>&amp;Содержание и указатель</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="222" />
            <source>F1</source>
            <translation>F1</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="213" />
            <source>&amp;Index</source>
            <translation>&amp;Индекс</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="214" />
            <source>Agent auto start up</source>
            <translation>Автозапуск агента</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="215" />
            <source>&amp;View</source>
            <translation>&amp;Вид</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="219" />
            <source>&amp;Interface Language</source>
            <translation>&amp;Язык интерфейса</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" line="220" />
            <source>&amp;Help</source>
            <translation>&amp;Справка</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" />
            <source>Add net location</source>
            <translation>Добавить сетевое расположение</translation>
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>&amp;Stop indexing</source>
            <translation>&amp;Остановить индексирование</translation>
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>C&amp;reate index</source>
            <translation>Со&amp;здать индекс</translation>
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>&amp;Manage index</source>
            <translation>&amp;Управление индексом</translation>
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>S&amp;elect index</source>
            <translation>В&amp;ыбрать индекс</translation>
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>&amp;Update index</source>
            <translation>&amp;Обновить индекс</translation>
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>&amp;Clear index</source>
            <translation>О&amp;чистить индекс</translation>
        </message>
        <message>
            <location filename="../mainwindowmenus.cpp" />
            <source>Indexing &amp;parameters</source>
            <translation>&amp;Параметры индексирования</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" />
            <source>Check for &amp;Updates...</source>
            <translation>Проверить &amp;обновления...</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindow.cpp" />
            <source>&amp;About %1</source>
            <translation>&amp;О программе %1</translation>
        </message>
    </context>
    <context>
        <name>QKXHomeMainWindowSkinnedPart</name>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="217" />
            <source>Files on PC</source>
            <translation>Файлы на ПК</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="217" />
            <source>E-mails</source>
            <translation>Почта</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="406" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1201" />
            <source>Search for:</source>
            <translation>Искать:</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="429" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="504" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="561" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="568" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1209" />
            <source>Find</source>
            <translation>Найти</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="432" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1202" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1203" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1218" />
            <source>Stop</source>
            <translation>Стоп</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="433" />
            <source>Stop search</source>
            <translation>Остановить поиск</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="542" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="555" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1207" />
            <source>Pause</source>
            <translation>Пауза</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="549" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1206" />
            <source>Continue</source>
            <translation>Продолжить</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="585" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1215" />
            <source>URL loaded:</source>
            <translation>Загружен адрес:</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1050" />
            <source>Folders tree</source>
            <translation>Дерево папок</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1050" />
            <source>Data Cloud</source>
            <translation>Облако данных</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1051" />
            <source>Advanced Search</source>
            <translation>Расширенный поиск</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1051" />
            <source>Query builder</source>
            <translation>Конструктор запросов</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1184" />
            <source>Office documents</source>
            <translation>Офисные документы</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1185" />
            <source>MS Word documents</source>
            <translation>Документы MS Word</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1186" />
            <source>MS Excel documents</source>
            <translation>Документы MS Excel</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1187" />
            <source>MS PowerPoint documents</source>
            <translation>Документы MS PowerPoint</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1188" />
            <source>Texts</source>
            <translation>Тексты</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1189" />
            <source>Images</source>
            <translation>Изображения</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1190" />
            <source>Audio</source>
            <translation>Аудио</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1191" />
            <source>Video</source>
            <translation>Видео</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1192" />
            <source>Other files</source>
            <translation>Прочие файлы</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1193" />
            <source>Attachments</source>
            <translation>Вложения</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1194" />
            <source>Archive content</source>
            <translation>Содержимое архивов</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1195" />
            <source>Filenames</source>
            <translation>Имена файлов</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1196" />
            <source>Show all</source>
            <translation>Показать все</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1210" />
            <source>Search</source>
            <translation>Поиск</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1211" />
            <source>New search</source>
            <translation>Новый поиск</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1212" />
            <source>Open</source>
            <translation>Открыть</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1213" />
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1220" />
            <source>Print</source>
            <translation>Печать</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1214" />
            <source>Help</source>
            <translation>Справка</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1216" />
            <source>Forward</source>
            <translation>Вперёд</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1217" />
            <source>Back</source>
            <translation>Назад</translation>
        </message>
        <message>
            <location filename="../qkxhomemainwindowskinnedpart.cpp" line="1219" />
            <source>Refresh</source>
            <translation>Обновить</translation>
        </message>
    </context>
    <context>
        <name>QKXNoResultDialogClass</name>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>No results</source>
            <translation>Нет результатов</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>No files matching your query have been found while searching. </source>
            <translation>Файлы, соответствующие запросу, не найдены. </translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>You may try to change the keywords or change/update the target destination for indexing.</source>
            <translation>Попробуйте изменить ключевые слова или изменить/обновить область индексации.</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Always show this warning</source>
            <translation>Всегда показывать это предупреждение</translation>
        </message>
    </context>
    <context>
        <name>QObject</name>
        <message>
            <location filename="../statusbarmanager.cpp" line="62" />
            <source>&lt;b&gt;Now performing:&lt;/b&gt; You're about start searching files on Your PC and LAN. Enter keyword
 and press "Find" to start searching.</source>
            <translation>&lt;b&gt;Сейчас:&lt;/b&gt; Вы можете начать поиск файлов на компьютере и в локальной сети. Введите ключевое слово
 и нажмите «Найти», чтобы начать поиск.</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="66" />
            <location filename="../statusbarmanager.cpp" line="197" />
            <location filename="../statusbarmanager.cpp" line="227" />
            <source>Now searching</source>
            <translation>Идёт поиск</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="68" />
            <source>&lt;b&gt;Search&lt;/b&gt; paused</source>
            <translation>&lt;b&gt;Поиск&lt;/b&gt; приостановлен</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="70" />
            <location filename="../statusbarmanager.cpp" line="217" />
            <source>&lt;b&gt;Search&lt;/b&gt; continue</source>
            <translation>&lt;b&gt;Поиск&lt;/b&gt; продолжается</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="72" />
            <source>&lt;b&gt;Search&lt;/b&gt; aborted.</source>
            <translation>&lt;b&gt;Поиск&lt;/b&gt; прерван.</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="74" />
            <source>&lt;b&gt;Search&lt;/b&gt; done. Search time: %1, display time: %2</source>
            <translation>&lt;b&gt;Поиск&lt;/b&gt; завершён. Время поиска: %1, время вывода: %2</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="77" />
            <source>&lt;b&gt;Search&lt;/b&gt; done.</source>
            <translation>&lt;b&gt;Поиск&lt;/b&gt; завершён.</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="79" />
            <source>Search failed.</source>
            <translation>Ошибка поиска.</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="81" />
            <source>&lt;b&gt;Search&lt;/b&gt; failed with %1 at %2.</source>
            <translation>&lt;b&gt;Поиск&lt;/b&gt; завершился ошибкой %1 в %2.</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="86" />
            <location filename="../statusbarmanager.cpp" line="88" />
            <location filename="../statusbarmanager.cpp" line="297" />
            <source>Now indexing</source>
            <translation>Идёт индексирование</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="90" />
            <source>Indexing aborted</source>
            <translation>Индексирование прервано</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="92" />
            <source>Indexing stopped</source>
            <translation>Индексирование остановлено</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="94" />
            <source>Packing indexing</source>
            <translation>Сжатие индекса</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="96" />
            <source>Indexing completed</source>
            <translation>Индексирование завершено</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="98" />
            <source>Index is deleted</source>
            <translation>Индекс удалён</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="100" />
            <source>Waiting completion</source>
            <translation>Ожидание завершения</translation>
        </message>
        <message>
            <location filename="../statusbarmanager.cpp" line="420" />
            <source>Indexing aborted. There is no free space on a disk</source>
            <translation>Индексирование прервано. На диске нет свободного места</translation>
        </message>
    </context>
    <context>
        <name>QValidRangeDateSizeDlgClass</name>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Проверка валидности диапазонов дат и размеров файлов</source>
            <translation>Проверка валидности диапазонов дат и размеров файлов</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Внимание!</source>
            <translation>Внимание!</translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Вы установили неправильный диапазон даты или размер файлов в закладке "Advanced Search". </source>
            <translation>Вы установили неправильный диапазон даты или размер файлов в закладке "Advanced Search". </translation>
        </message>
        <message>
            <location filename="../searchdialogs.cpp" />
            <source>Введите корректные данные и повторите запрос.</source>
            <translation>Введите корректные данные и повторите запрос.</translation>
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
            <translation>Путь</translation>
        </message>
        <message>
            <location filename="../vfsbrowsemodel.cpp" line="378" />
            <source>Results</source>
            <translation>Результаты</translation>
        </message>
    </context>
    <context>
        <name>WordCloudWidget</name>
        <message>
            <location filename="../wordcloudwidget.cpp" line="253" />
            <source>The data cloud is unavailable during direct searching.</source>
            <translation>Облако данных недоступно при прямом поиске.</translation>
        </message>
    </context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
    <context>
        <name>AdvancedSearchPageUI</name>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>AdvancedSearchPage</source>
            <translation>AdvancedSearchPage</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Advanced Search</source>
            <translation>Расширенный поиск</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Fuzzy</source>
            <translation>Нечёткий</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>-</source>
            <translation>-</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>+</source>
            <translation>+</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Search metadata</source>
            <translation>Искать в метаданных</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Case Sensitive</source>
            <translation>С учётом регистра</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Direct Search</source>
            <translation>Прямой поиск</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Search in Results</source>
            <translation>Искать в результатах</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Date search</source>
            <translation>Поиск по дате</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Unknown</source>
            <translation>Не важно</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Last month</source>
            <translation>За последний месяц</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Last week</source>
            <translation>За последнюю неделю</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Choose range</source>
            <translation>Выбрать диапазон</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>since</source>
            <translation>с</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>to</source>
            <translation>до</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Size search</source>
            <translation>Поиск по размеру</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Any size</source>
            <translation>Любой размер</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>from</source>
            <translation>от</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Kb</source>
            <translation>Кб</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Mb</source>
            <translation>Мб</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Gb</source>
            <translation>Гб</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Template for formats</source>
            <translation>Шаблон форматов</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Use file mask</source>
            <translation>Использовать маску файлов</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>Data Cloud select condition</source>
            <translation>Условие выбора в облаке данных</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>AND</source>
            <translation>И</translation>
        </message>
        <message>
            <location filename="../advancedsearchpage.cpp" />
            <source>OR</source>
            <translation>ИЛИ</translation>
        </message>
    </context>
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
        <name>QKXContentPageSearchEngineTableResult</name>
        <message>
            <location filename="../contentpages.cpp" />
            <source>No results</source>
            <translation>Нет результатов</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Search failed.</source>
            <translation>Поиск не удался.</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Open</source>
            <translation>Открыть</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Preview as text</source>
            <translation>Просмотр как текст</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Open Containing folder</source>
            <translation>Открыть содержащую папку</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Open with %1</source>
            <translation>Открыть в %1</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Show only indexed folders</source>
            <translation>Показывать только проиндексированные папки</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Path</source>
            <translation>Путь</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Results</source>
            <translation>Результаты</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Network neighborhood</source>
            <translation>Сетевое окружение</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Personal documents</source>
            <translation>Личные документы</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Folders tree</source>
            <translation>Дерево папок</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Data Cloud</source>
            <translation>Облако данных</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Advanced Search</source>
            <translation>Расширенный поиск</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Query builder</source>
            <translation>Конструктор запросов</translation>
        </message>
        <message>
            <location filename="../contentpages.cpp" />
            <source>Search failed:</source>
            <translation>Поиск не удался:</translation>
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
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>Clear Index-Database</source>
            <translation>Очистка базы индекса</translation>
        </message>
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>Would you like to clear your index database now?</source>
            <translation>Вы хотите очистить базу индекса сейчас?</translation>
        </message>
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>The chosen indexes are not being updated.</source>
            <translation>Выбранные индексы не обновляются.</translation>
        </message>
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>The working indexes are not being updated.</source>
            <translation>Рабочие индексы не обновляются.</translation>
        </message>
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>The index was not cleared.</source>
            <translation>Индекс не очищен.</translation>
        </message>
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>Warning</source>
            <translation>Предупреждение</translation>
        </message>
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>The index could not be cleared: another program writes it.</source>
            <translation>Не удалось очистить индекс: в него пишет другая программа.</translation>
        </message>
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>The agent does not know that the index was cleared.</source>
            <translation>Агент не знает, что индекс очищен.</translation>
        </message>
        <message>
            <location filename="../homepanelindexactions.cpp" />
            <source>The index also forgets which folders it covers: choose them again with Index &gt; Manage index before the next update.</source>
            <translation>Индекс также забудет, какие папки он охватывает: перед следующим обновлением выберите их снова в меню Индекс &gt; Управление индексом.</translation>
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
        <message>
            <location filename="../statusbarmanager.cpp" />
            <source>Search failed:</source>
            <translation>Ошибка поиска:</translation>
        </message>
    </context>
    <context>
        <name>QueryBuilderPageClass</name>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>QueryBuilderPage</source>
            <translation>QueryBuilderPage</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>Boolean operators</source>
            <translation>Логические операторы</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>all these words:</source>
            <translation>все эти слова:</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>this exact wording or phrase:</source>
            <translation>точно эту фразу:</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>one or more of these words:</source>
            <translation>одно или несколько из этих слов:</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>not including any of these words:</source>
            <translation>ни одного из этих слов:</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>Boosting a term</source>
            <translation>Усиление терминов</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>Weights of terms </source>
            <translation>Веса терминов </translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>are</source>
            <translation>в</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>times as many as weights of these terms:</source>
            <translation>раз больше весов этих терминов:</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>Proximity search</source>
            <translation>Поиск по близости</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>Terms</source>
            <translation>Термины</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>Max distance</source>
            <translation>Макс. расстояние</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>terms long</source>
            <translation>терминов</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>Clear</source>
            <translation>Очистить</translation>
        </message>
        <message>
            <location filename="../querybuilderpage.cpp" />
            <source>Search</source>
            <translation>Искать</translation>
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
        <name>KXFileTypesWizard</name>
        <message>
            <location filename="../kxfiletypeswizard.cpp" />
            <source>All available files</source>
            <translation>Все доступные файлы</translation>
        </message>
        <message>
            <location filename="../kxfiletypeswizard.cpp" />
            <source>Error</source>
            <translation>Ошибка</translation>
        </message>
        <message>
            <location filename="../kxfiletypeswizard.cpp" />
            <source>Filter list is empty. Select at least one item!</source>
            <translation>Список фильтров пуст. Выберите хотя бы один элемент!</translation>
        </message>
    </context>
    <context>
        <name>KXFileTypesWizardClass</name>
        <message>
            <location filename="../kxfiletypeswizard.ui" />
            <source>Select File Types</source>
            <translation>Выбор типов файлов</translation>
        </message>
        <message>
            <location filename="../kxfiletypeswizard.ui" />
            <source>Save...</source>
            <translation>Сохранить...</translation>
        </message>
        <message>
            <location filename="../kxfiletypeswizard.ui" />
            <source>All available files</source>
            <translation>Все доступные файлы</translation>
        </message>
        <message>
            <location filename="../kxfiletypeswizard.ui" />
            <source>Select All</source>
            <translation>Выбрать все</translation>
        </message>
        <message>
            <location filename="../kxfiletypeswizard.ui" />
            <source>Deselect All</source>
            <translation>Снять все</translation>
        </message>
        <message>
            <location filename="../kxfiletypeswizard.ui" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <location filename="../kxfiletypeswizard.ui" />
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
    </context>
    <context>
        <name>KXIndexWizard</name>
        <message>
            <location filename="../kxindexwizard.cpp" />
            <source>Warning</source>
            <translation>Предупреждение</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.cpp" />
            <source>Index is not set</source>
            <translation>Индекс не задан</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.cpp" />
            <source>Save Index File</source>
            <translation>Сохранить файл индекса</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.cpp" />
            <source>Index (*.dat)</source>
            <translation>Индекс (*.dat)</translation>
        </message>
        <message>
            <location filename="../indexwizardrun.cpp" />
            <source>The index was saved, but the indexing agent could not be reached, so it is not being built yet. Start it later with "Update index".</source>
            <translation>Индекс сохранён, но агент индексации недоступен, поэтому индекс пока не строится. Запустите индексацию позже командой «Обновить индекс».</translation>
        </message>
        <message>
            <location filename="../indexwizardrun.cpp" />
            <source>The index was saved, but the indexing agent could not be reached, so it does not know of the changes yet. Update the index later with "Update index".</source>
            <translation>Индекс сохранён, но агент индексации недоступен и пока не знает об изменениях. Обновите индекс позже командой «Обновить индекс».</translation>
        </message>
    </context>
    <context>
        <name>KXIndexWizardClass</name>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Index</source>
            <translation>Индекс</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Preliminary Indexing</source>
            <translation>Предварительная индексация</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Welcome to Kexora</source>
            <translation>Добро пожаловать в Kexora</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Click Next to continue</source>
            <translation>Нажмите «Далее», чтобы продолжить</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Укажите путь для сохранения индексных файлов</source>
            <translation type="unfinished" />
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Browse...</source>
            <translation>Обзор...</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Add net location</source>
            <translation>Добавить сетевой ресурс</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Delete net location</source>
            <translation>Удалить сетевой ресурс</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>File Types ...</source>
            <translation>Типы файлов...</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Click "Run index" to build index.</source>
            <translation>Нажмите «Запустить индексацию», чтобы построить индекс.</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>&lt; Back</source>
            <translation>&lt; Назад</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Next &gt;</source>
            <translation>Далее &gt;</translation>
        </message>
        <message>
            <location filename="../kxindexwizard.ui" />
            <source>Run index</source>
            <translation>Запустить индексацию</translation>
        </message>
    </context>
    <context>
        <name>NetLocationForm</name>
        <message>
            <location filename="../netlocationform.ui" />
            <source>Add network location</source>
            <translation>Добавить сетевой ресурс</translation>
        </message>
        <message>
            <location filename="../netlocationform.ui" />
            <source>OK</source>
            <translation>OK</translation>
        </message>
        <message>
            <location filename="../netlocationform.ui" />
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
    </context>
    <context>
        <name>AgentRequests</name>
        <message>
            <location filename="../agentrequests.cpp" />
            <source>The indexing agent could not be reached.</source>
            <translation>Не удалось связаться с агентом индексации.</translation>
        </message>
        <message>
            <location filename="../agentrequests.cpp" />
            <source>Warning</source>
            <translation>Предупреждение</translation>
        </message>
    </context>
    <context>
        <name>IndexingParams</name>
        <message>
            <location filename="../indexingparams.cpp" />
            <source>Indexing Parameters</source>
            <translation>Параметры индексации</translation>
        </message>
        <message>
            <location filename="../indexingparams.cpp" />
            <source>Clear</source>
            <translation>Очистить</translation>
        </message>
        <message>
            <location filename="../indexingparams.cpp" />
            <source>&amp;Select All</source>
            <translation>&amp;Выбрать все</translation>
        </message>
        <message>
            <location filename="../indexingparams.cpp" />
            <source>&amp;Deselect All</source>
            <translation>&amp;Снять все</translation>
        </message>
        <message>
            <location filename="../indexingparams.cpp" />
            <source>Set De&amp;fault</source>
            <translation>По &amp;умолчанию</translation>
        </message>
        <message>
            <location filename="../indexingparams.cpp" />
            <source>&amp;OK</source>
            <translation>&amp;ОК</translation>
        </message>
        <message>
            <location filename="../indexingparams.cpp" />
            <source>&amp;Cancel</source>
            <translation>&amp;Отмена</translation>
        </message>
        <message>
            <location filename="../indexingparams.cpp" />
            <source>The heavy-file settings were saved to the index's file; the agent takes them at its next start.</source>
            <translation>Параметры тяжёлых файлов сохранены в файле индекса; агент прочитает их при следующем запуске.</translation>
        </message>
    </context>
    <context>
        <name>IndicesForUpdateClass</name>
        <message>
            <location filename="../updateindicesdialog.ui" />
            <source>Select indices for update</source>
            <translation>Выбор индексов для обновления</translation>
        </message>
        <message>
            <location filename="../updateindicesdialog.ui" />
            <source>Update</source>
            <translation>Обновить</translation>
        </message>
        <message>
            <location filename="../updateindicesdialog.ui" />
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
    </context>
    <context>
        <name>KXSelectIndex</name>
        <message>
            <location filename="../kxselectindex.cpp" />
            <source>Open Index File</source>
            <translation>Открыть файл индекса</translation>
        </message>
        <message>
            <location filename="../kxselectindex.cpp" />
            <source>Index (*.dat)</source>
            <translation>Индекс (*.dat)</translation>
        </message>
        <message>
            <location filename="../kxselectindex.cpp" />
            <source>Warning</source>
            <translation>Предупреждение</translation>
        </message>
        <message>
            <location filename="../kxselectindex.cpp" />
            <source>Active indices list must be not empty.</source>
            <translation>Список активных индексов не должен быть пустым.</translation>
        </message>
        <message>
            <location filename="../kxselectindex.cpp" />
            <source>%1 is not an index settings file.</source>
            <translation>%1 не является файлом настроек индекса.</translation>
        </message>
    </context>
    <context>
        <name>KXSelectIndexClass</name>
        <message>
            <location filename="../kxselectindex.ui" />
            <source>Select Index</source>
            <translation>Выбор индекса</translation>
        </message>
        <message>
            <location filename="../kxselectindex.ui" />
            <source>Select</source>
            <translation>Выбрать</translation>
        </message>
        <message>
            <location filename="../kxselectindex.ui" />
            <source>Browse ...</source>
            <translation>Обзор ...</translation>
        </message>
        <message>
            <location filename="../kxselectindex.ui" />
            <source>Cancel</source>
            <translation>Отмена</translation>
        </message>
    </context>
    <context>
        <name>UpdateIndicesDialog</name>
        <message>
            <location filename="../updateindicesdialog.cpp" />
            <source>Warning</source>
            <translation>Предупреждение</translation>
        </message>
        <message>
            <location filename="../updateindicesdialog.cpp" />
            <source>Indices for update list must be not empty.</source>
            <translation>Список индексов для обновления не должен быть пустым.</translation>
        </message>
    </context>
    <context>
        <name>kxYesNoWindowClass</name>
        <message>
            <location filename="../kxyesnowindow.ui" />
            <source>Yes</source>
            <translation>Да</translation>
        </message>
        <message>
            <location filename="../kxyesnowindow.ui" />
            <source>No</source>
            <translation>Нет</translation>
        </message>
    </context>
    <context>
        <name>WebView</name>
        <message>
            <location filename="../webengineview.cpp" line="147" />
            <source>Web pages are not shown while the program runs as root.</source>
            <translation>Веб-страницы не показываются, пока программа работает от имени root.</translation>
        </message>
        <message>
            <location filename="../webengineview.cpp" line="165" />
            <source>This build shows no web pages.</source>
            <translation>В этой сборке веб-страницы не показываются.</translation>
        </message>
    </context>
    <context>
        <name>QueryRefusal</name>
        <message>
            <location filename="../../search/queryrefusal.cpp" />
            <source>A quotation mark has no closing pair. Close the phrase or remove the quotation mark.</source>
            <translation>У кавычки нет закрывающей пары. Закройте фразу или уберите кавычку.</translation>
        </message>
        <message>
            <location filename="../../search/queryrefusal.cpp" />
            <source>A bracket has no pair. Close each opening bracket or remove the stray one.</source>
            <translation>У скобки нет пары. Закройте каждую открывающую скобку или уберите лишнюю.</translation>
        </message>
        <message>
            <location filename="../../search/queryrefusal.cpp" />
            <source>A word cannot begin with * or ?. Type at least one letter before the wildcard.</source>
            <translation>Слово не может начинаться с * или ?. Введите перед подстановочным знаком хотя бы одну букву.</translation>
        </message>
        <message>
            <location filename="../../search/queryrefusal.cpp" />
            <source>The query has no word to search for. Type a word.</source>
            <translation>В запросе нет слова для поиска. Введите слово.</translation>
        </message>
        <message>
            <location filename="../../search/queryrefusal.cpp" />
            <source>The query could not be understood. Check its operators.</source>
            <translation>Запрос не удалось разобрать. Проверьте его операторы.</translation>
        </message>
    </context>
    <context>
        <name>QKXSearchResultModelFile</name>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Relevance</source>
            <translation>Релевантность</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Name</source>
            <translation>Имя</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Type</source>
            <translation>Тип</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Path</source>
            <translation>Путь</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Size</source>
            <translation>Размер</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Date/Time</source>
            <translation>Дата/время</translation>
        </message>
    </context>
    <context>
        <name>QKXSearchResultModelMail</name>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Relevance</source>
            <translation>Релевантность</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>From</source>
            <translation>От</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>To</source>
            <translation>Кому</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Subject</source>
            <translation>Тема</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Date/Time</source>
            <translation>Дата/время</translation>
        </message>
        <message>
            <location filename="../../search/resultmodels.cpp" />
            <source>Attachment</source>
            <translation>Вложение</translation>
        </message>
    </context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>LargeFileIndexingQuery</name>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>&lt;B&gt;Attention.&lt;/B&gt;&lt;br&gt;Indexing of the file</source>
        <translation>&lt;B&gt;Внимание.&lt;/B&gt;&lt;br&gt;Индексация файла</translation>
    </message>
    <message>
        <source>may take a long time.&lt;br&gt;You can go on indexing it, skip this file for now, or never index it. This choice can be made for all files with similar indexing times. To index such files again, use the «Indexing parameters» dialog of the «Index» menu.</source>
        <translation>может занять значительное время.&lt;br&gt;Вы можете продолжить индексацию, пропустить индексацию данного файла в настоящий момент времени либо не индексировать этот файл никогда. Данная опция может быть установлена для всех файлов с аналогичными параметрами времени индексации. В случае необходимости возобновления индексации, воспользуйтесь диалогом «Параметры индексации» в меню «Индекс».</translation>
    </message>
    <message>
        <source>Indexing of the file will be stopped or continued automatically in &lt;B&gt;%1&lt;/B&gt; seconds.</source>
        <translation>Индексация файла будет автоматически прервана/продолжена через &lt;B&gt;%1&lt;/B&gt; секунд.</translation>
    </message>
    <message>
        <source>Please choose:</source>
        <translation>Пожалуйста, выберите:</translation>
    </message>
    <message>
        <source>&amp;Skip indexing</source>
        <translation>&amp;Пропустить индексацию</translation>
    </message>
    <message>
        <source>&amp;Index the file</source>
        <translation>&amp;Индексировать файл</translation>
    </message>
    <message>
        <source>Apply to all files whose indexing takes more than %1 minutes.</source>
        <translation>Применить  ко всем файлам, индексация которых будет занимать  более %1 минут.</translation>
    </message>
</context>
</TS>

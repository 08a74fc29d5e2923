<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>KXIndexProgress</name>
    <message>
        <location filename="../kxindexprogress.cpp" line="208"/>
        <source> day(s) and</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="243"/>
        <source>Index:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="244"/>
        <source>Filter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="245"/>
        <source>Objects processed:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="246"/>
        <source>Skipped objects:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="247"/>
        <source>Processed objects size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="248"/>
        <source>Index size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="249"/>
        <source>Show Log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="253"/>
        <source>Indexing progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="356"/>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="356"/>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="359"/>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="359"/>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="360"/>
        <location filename="../kxindexprogress.cpp" line="565"/>
        <source>Foreground mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="264"/>
        <location filename="../kxindexprogress.cpp" line="360"/>
        <location filename="../kxindexprogress.cpp" line="565"/>
        <source>Background mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="313"/>
        <source>Filter is not specified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="315"/>
        <source>All available files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="348"/>
        <source>Waiting completion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="365"/>
        <source>Last indexed object:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="367"/>
        <location filename="../kxindexprogress.cpp" line="377"/>
        <location filename="../kxindexprogress.cpp" line="388"/>
        <location filename="../kxindexprogress.cpp" line="419"/>
        <source>Now indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="403"/>
        <source>Indexing completed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="405"/>
        <source>Indexing failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="407"/>
        <source>Indexing aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="409"/>
        <source>Indexing stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="424"/>
        <source>Now paused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="427"/>
        <source>Packing indexing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="436"/>
        <source>Duration:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="438"/>
        <source>Begin at:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="440"/>
        <source>Recent indexing date:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LargeFileIndexingQuery</name>
    <message>
        <location filename="../agentdialogs.cpp" line="60"/>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="69"/>
        <source>&lt;B&gt;Attention.&lt;/B&gt;&lt;br&gt;Indexing of the file</source>
        <translation>&lt;B&gt;Внимание.&lt;/B&gt;&lt;br&gt;Индексация файла</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="76"/>
        <source>may take a long time.&lt;br&gt;You can go on indexing it, skip this file for now, or never index it. This choice can be made for all files with similar indexing times. To index such files again, use the «Indexing parameters» dialog of the «Index» menu.</source>
        <translation>может занять значительное время.&lt;br&gt;Вы можете продолжить индексацию, пропустить индексацию данного файла в настоящий момент времени либо не индексировать этот файл никогда. Данная опция может быть установлена для всех файлов с аналогичными параметрами времени индексации. В случае необходимости возобновления индексации, воспользуйтесь диалогом «Параметры индексации» в меню «Индекс».</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="168"/>
        <source>Indexing of the file will be stopped or continued automatically in &lt;B&gt;%1&lt;/B&gt; seconds.</source>
        <translation>Индексация файла будет автоматически прервана/продолжена через &lt;B&gt;%1&lt;/B&gt; секунд.</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="86"/>
        <source>Please choose:</source>
        <translation>Пожалуйста, выберите:</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="91"/>
        <source>&amp;Skip indexing</source>
        <translation>&amp;Пропустить индексацию</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="94"/>
        <source>&amp;Index the file</source>
        <translation>&amp;Индексировать файл</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="175"/>
        <source>Apply to all files whose indexing takes more than %1 minutes.</source>
        <translation>Применить  ко всем файлам, индексация которых будет занимать  более %1 минут.</translation>
    </message>
</context>
<context>
    <name>QKXApplication</name>
    <message>
        <location filename="../qkxapplication.cpp" line="295"/>
        <source>Please note!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="296"/>
        <source>In case you cancel indexing process till its completion you won&apos;t be able to search files and emails within the specified disk range.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="298"/>
        <source>Are you sure you want to cancel indexing process? </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="300"/>
        <source>Click &quot;Exit&quot; to stop indexing, click &quot;Cancel&quot; to continue indexing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="302"/>
        <source>You may continue indexing process later (Index-&gt; Update Index). </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="303"/>
        <source>Closing of the indexing progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="307"/>
        <location filename="../traypresenter.cpp" line="129"/>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="308"/>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../qkxapplication.cpp" line="405"/>
        <source>Indexing aborted. There is no free space on a disk</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>KXIndexProgress</name>
    <message>
        <location filename="../kxindexprogress.cpp" line="253"/>
        <source>Indexing progress</source>
        <translation>Indizierungsfortschritt</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="208"/>
        <source> day(s) and</source>
        <translation> Tag(e) und </translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="243"/>
        <source>Index:</source>
        <translation>Index:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="244"/>
        <source>Filter:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="245"/>
        <source>Objects processed:</source>
        <translation>Verarbeitete Objekte:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="246"/>
        <source>Skipped objects:</source>
        <translation>Übersprungene Objekte:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="247"/>
        <source>Processed objects size:</source>
        <translation>Größe der verarbeiteten Objekte:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="248"/>
        <source>Index size:</source>
        <translation>Indexgröße:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="249"/>
        <source>Show Log</source>
        <translation>Protokoll anzeigen</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="356"/>
        <source>Continue</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="356"/>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="359"/>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="359"/>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="263"/>
        <location filename="../kxindexprogress.cpp" line="360"/>
        <location filename="../kxindexprogress.cpp" line="565"/>
        <source>Foreground mode</source>
        <translation>Vordergrundmodus</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="264"/>
        <location filename="../kxindexprogress.cpp" line="360"/>
        <location filename="../kxindexprogress.cpp" line="565"/>
        <source>Background mode</source>
        <translation>Hintergrundmodus</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="313"/>
        <source>Filter is not specified</source>
        <translation>Kein Filter angegeben</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="315"/>
        <source>All available files</source>
        <translation>Alle verfügbaren Dateien</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="348"/>
        <source>Waiting completion</source>
        <translation>Warte auf Abschluss</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="365"/>
        <source>Last indexed object:</source>
        <translation>Zuletzt indiziertes Objekt:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="367"/>
        <location filename="../kxindexprogress.cpp" line="377"/>
        <location filename="../kxindexprogress.cpp" line="388"/>
        <location filename="../kxindexprogress.cpp" line="419"/>
        <source>Now indexing</source>
        <translation>Indizierung läuft</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="403"/>
        <source>Indexing completed</source>
        <translation>Indizierung abgeschlossen</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="405"/>
        <source>Indexing failed</source>
        <translation>Indizierung fehlgeschlagen</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="407"/>
        <source>Indexing aborted</source>
        <translation>Indizierung abgebrochen</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="409"/>
        <source>Indexing stopped</source>
        <translation>Indizierung gestoppt</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="424"/>
        <source>Now paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="427"/>
        <source>Packing indexing</source>
        <translation>Index wird komprimiert</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="436"/>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="438"/>
        <source>Begin at:</source>
        <translation>Beginn:</translation>
    </message>
    <message>
        <location filename="../kxindexprogress.cpp" line="440"/>
        <source>Recent indexing date:</source>
        <translation>Letzte Indizierung:</translation>
    </message>
</context>
<context>
    <name>LargeFileIndexingQuery</name>
    <message>
        <location filename="../agentdialogs.cpp" line="60"/>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="69"/>
        <source>&lt;B&gt;Attention.&lt;/B&gt;&lt;br&gt;Indexing of the file</source>
        <translation>&lt;B&gt;Achtung.&lt;/B&gt;&lt;br&gt;Die Indizierung der Datei</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="76"/>
        <source>may take a long time.&lt;br&gt;You can go on indexing it, skip this file for now, or never index it. This choice can be made for all files with similar indexing times. To index such files again, use the «Indexing parameters» dialog of the «Index» menu.</source>
        <translation>kann lange dauern.&lt;br&gt;Sie können sie weiter indizieren, die Datei jetzt überspringen oder nie indizieren. Diese Wahl kann für alle Dateien mit ähnlicher Indizierungsdauer gelten. Um solche Dateien wieder zu indizieren, verwenden Sie den Dialog «Indizierungsparameter» im Menü «Index».</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="168"/>
        <source>Indexing of the file will be stopped or continued automatically in &lt;B&gt;%1&lt;/B&gt; seconds.</source>
        <translation>Die Indizierung der Datei wird in &lt;B&gt;%1&lt;/B&gt; Sekunden automatisch abgebrochen oder fortgesetzt.</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="86"/>
        <source>Please choose:</source>
        <translation>Bitte wählen Sie:</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="91"/>
        <source>&amp;Skip indexing</source>
        <translation>&amp;Überspringen</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="94"/>
        <source>&amp;Index the file</source>
        <translation>Datei &amp;indizieren</translation>
    </message>
    <message>
        <location filename="../agentdialogs.cpp" line="175"/>
        <source>Apply to all files whose indexing takes more than %1 minutes.</source>
        <translation>Für alle Dateien anwenden, deren Indizierung länger als %1 Minuten dauert.</translation>
    </message>
</context>
<context>
    <name>QKXApplication</name>
    <message>
        <location filename="../traypresenter.cpp" line="126"/>
        <source>Auto start up</source>
        <translation>Automatisch starten</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="127"/>
        <source>%1 main window</source>
        <translation>%1 Hauptfenster</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="128"/>
        <source>Show indexing progress</source>
        <translation>Indizierungsfortschritt anzeigen</translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="307"/>
        <location filename="../traypresenter.cpp" line="129"/>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="308"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="38"/>
        <source>Continue indexing</source>
        <translation>Indizierung fortsetzen</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="38"/>
        <source>Pause indexing</source>
        <translation>Indizierung anhalten</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="39"/>
        <source>Stop indexing</source>
        <translation>Indizierung stoppen</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="39"/>
        <source>Update indexing</source>
        <translation>Index aktualisieren</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="57"/>
        <source>Now indexing</source>
        <translation>Indizierung läuft</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="158"/>
        <source>Progress information</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="68"/>
        <source>Indexing completed</source>
        <translation>Indizierung abgeschlossen</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="70"/>
        <source>Indexing failed</source>
        <translation>Indizierung fehlgeschlagen</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="72"/>
        <source>Indexing aborted</source>
        <translation>Indizierung abgebrochen</translation>
    </message>
    <message>
        <location filename="../traypresenter.cpp" line="74"/>
        <source>Indexing stopped</source>
        <translation>Indizierung gestoppt</translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="295"/>
        <source>Please note!</source>
        <translation>Bitte beachten!</translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="296"/>
        <source>In case you cancel indexing process till its completion you won&apos;t be able to search files and emails within the specified disk range.</source>
        <translation>Wenn Sie die Indizierung vor ihrem Abschluss abbrechen, können Sie Dateien und E-Mails im angegebenen Bereich nicht durchsuchen.</translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="298"/>
        <source>Are you sure you want to cancel indexing process? </source>
        <translation>Möchten Sie die Indizierung wirklich abbrechen? </translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="300"/>
        <source>Click &quot;Exit&quot; to stop indexing, click &quot;Cancel&quot; to continue indexing.</source>
        <translation>Klicken Sie auf &quot;Beenden&quot;, um die Indizierung zu stoppen, oder auf &quot;Abbrechen&quot;, um fortzufahren.</translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="302"/>
        <source>You may continue indexing process later (Index-&gt; Update Index). </source>
        <translation>Sie können die Indizierung später fortsetzen (Index -&gt; Index aktualisieren). </translation>
    </message>
    <message>
        <location filename="../qkxapplication.cpp" line="303"/>
        <source>Closing of the indexing progress</source>
        <translation>Indizierung beenden</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../qkxapplication.cpp" line="405"/>
        <source>Indexing aborted. There is no free space on a disk</source>
        <translation>Indizierung abgebrochen. Kein freier Speicherplatz auf einem Datenträger</translation>
    </message>
</context>
</TS>

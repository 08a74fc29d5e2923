<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>QKXApplication</name>
    <message>
        <source>Auto start up</source>
        <translation>Automatisch starten</translation>
    </message>
    <message>
        <source>%1 main window</source>
        <translation>%1 Hauptfenster</translation>
    </message>
    <message>
        <source>Show indexing progress</source>
        <translation>Indizierungsfortschritt anzeigen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Continue indexing</source>
        <translation>Indizierung fortsetzen</translation>
    </message>
    <message>
        <source>Pause indexing</source>
        <translation>Indizierung anhalten</translation>
    </message>
    <message>
        <source>Stop indexing</source>
        <translation>Indizierung stoppen</translation>
    </message>
    <message>
        <source>Update indexing</source>
        <translation>Index aktualisieren</translation>
    </message>
    <message>
        <source>Now indexing</source>
        <translation>Indizierung läuft</translation>
    </message>
    <message>
        <source>Progress information</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Indexing completed</source>
        <translation>Indizierung abgeschlossen</translation>
    </message>
    <message>
        <source>Indexing failed</source>
        <translation>Indizierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Indexing aborted</source>
        <translation>Indizierung abgebrochen</translation>
    </message>
    <message>
        <source>Indexing stopped</source>
        <translation>Indizierung gestoppt</translation>
    </message>
    <message>
        <source>Please note!</source>
        <translation>Bitte beachten!</translation>
    </message>
    <message>
        <source>In case you cancel indexing process till its completion you won&apos;t be able to search files and emails within the specified disk range.</source>
        <translation>Wenn Sie die Indizierung vor ihrem Abschluss abbrechen, können Sie Dateien und E-Mails im angegebenen Bereich nicht durchsuchen.</translation>
    </message>
    <message>
        <source>Are you sure you want to cancel indexing process? </source>
        <translation>Möchten Sie die Indizierung wirklich abbrechen? </translation>
    </message>
    <message>
        <source>Click &quot;Exit&quot; to stop indexing, click &quot;Cancel&quot; to continue indexing.</source>
        <translation>Klicken Sie auf &quot;Beenden&quot;, um die Indizierung zu stoppen, oder auf &quot;Abbrechen&quot;, um fortzufahren.</translation>
    </message>
    <message>
        <source>You may continue indexing process later (Index-&gt; Update Index). </source>
        <translation>Sie können die Indizierung später fortsetzen (Index -&gt; Index aktualisieren). </translation>
    </message>
    <message>
        <source>Closing of the indexing progress</source>
        <translation>Indizierung beenden</translation>
    </message>
</context>
<context>
    <name>KXIndexProgress</name>
    <message>
        <source>Indexing progress</source>
        <translation>Indizierungsfortschritt</translation>
    </message>
    <message>
        <source> day(s) and</source>
        <translation> Tag(e) und </translation>
    </message>
    <message>
        <source>Index:</source>
        <translation>Index:</translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation>Filter:</translation>
    </message>
    <message>
        <source>Objects processed:</source>
        <translation>Verarbeitete Objekte:</translation>
    </message>
    <message>
        <source>Skipped objects:</source>
        <translation>Übersprungene Objekte:</translation>
    </message>
    <message>
        <source>Processed objects size:</source>
        <translation>Größe der verarbeiteten Objekte:</translation>
    </message>
    <message>
        <source>Index size:</source>
        <translation>Indexgröße:</translation>
    </message>
    <message>
        <source>Show Log</source>
        <translation>Protokoll anzeigen</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stoppen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Foreground mode</source>
        <translation>Vordergrundmodus</translation>
    </message>
    <message>
        <source>Background mode</source>
        <translation>Hintergrundmodus</translation>
    </message>
    <message>
        <source>Filter is not specified</source>
        <translation>Kein Filter angegeben</translation>
    </message>
    <message>
        <source>All available files</source>
        <translation>Alle verfügbaren Dateien</translation>
    </message>
    <message>
        <source>Waiting completion</source>
        <translation>Warte auf Abschluss</translation>
    </message>
    <message>
        <source>Last indexed object:</source>
        <translation>Zuletzt indiziertes Objekt:</translation>
    </message>
    <message>
        <source>Now indexing</source>
        <translation>Indizierung läuft</translation>
    </message>
    <message>
        <source>Indexing completed</source>
        <translation>Indizierung abgeschlossen</translation>
    </message>
    <message>
        <source>Indexing failed</source>
        <translation>Indizierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>Indexing aborted</source>
        <translation>Indizierung abgebrochen</translation>
    </message>
    <message>
        <source>Indexing stopped</source>
        <translation>Indizierung gestoppt</translation>
    </message>
    <message>
        <source>Now paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Packing indexing</source>
        <translation>Index wird komprimiert</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Begin at:</source>
        <translation>Beginn:</translation>
    </message>
    <message>
        <source>Recent indexing date:</source>
        <translation>Letzte Indizierung:</translation>
    </message>
</context>
<context>
    <name>LargeFileIndexingQuery</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>&lt;B&gt;Attention.&lt;/B&gt;&lt;br&gt;Indexing of the file</source>
        <translation>&lt;B&gt;Achtung.&lt;/B&gt;&lt;br&gt;Die Indizierung der Datei</translation>
    </message>
    <message>
        <source>may take a long time.&lt;br&gt;You can go on indexing it, skip this file for now, or never index it. This choice can be made for all files with similar indexing times. To index such files again, use the «Indexing parameters» dialog of the «Index» menu.</source>
        <translation>kann lange dauern.&lt;br&gt;Sie können sie weiter indizieren, die Datei jetzt überspringen oder nie indizieren. Diese Wahl kann für alle Dateien mit ähnlicher Indizierungsdauer gelten. Um solche Dateien wieder zu indizieren, verwenden Sie den Dialog «Indizierungsparameter» im Menü «Index».</translation>
    </message>
    <message>
        <source>Indexing of the file will be stopped or continued automatically in &lt;B&gt;%1&lt;/B&gt; seconds.</source>
        <translation>Die Indizierung der Datei wird in &lt;B&gt;%1&lt;/B&gt; Sekunden automatisch abgebrochen oder fortgesetzt.</translation>
    </message>
    <message>
        <source>Please choose:</source>
        <translation>Bitte wählen Sie:</translation>
    </message>
    <message>
        <source>&amp;Skip indexing</source>
        <translation>&amp;Überspringen</translation>
    </message>
    <message>
        <source>&amp;Index the file</source>
        <translation>Datei &amp;indizieren</translation>
    </message>
    <message>
        <source>Apply to all files whose indexing takes more than %1 minutes.</source>
        <translation>Für alle Dateien anwenden, deren Indizierung länger als %1 Minuten dauert.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Indexing aborted. There is no free space on a disk</source>
        <translation>Indizierung abgebrochen. Kein freier Speicherplatz auf einem Datenträger</translation>
    </message>
</context>
</TS>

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
        <source>No index is being indexed</source>
        <translation>Kein Index wird indiziert</translation>
    </message>
    <message>
        <source>Objects: %1, skipped: %2</source>
        <translation>Objekte: %1, übersprungen: %2</translation>
    </message>
</context>
</TS>

#!/usr/bin/env python3
"""Puts back what lupdate dropped or marked vanished because the code names the message's
context through a helper or a variable: each such message of the file before lupdate ran
is kept as it was when its text stands in a file that names the context as
translate("Context" or = "Context", with those places as its locations; lupdate's copies
of it under the enclosing class are dropped.

    ts-keep-named.py BEFORE.ts AFTER.ts SOURCE-FOLDER...
"""
import sys, os, re, copy, xml.etree.ElementTree as ET
old_path, ts_path, roots = sys.argv[1], sys.argv[2], sys.argv[3:]
tsdir = os.path.dirname(os.path.abspath(ts_path))
def key(c, m):
    cm = m.find('comment')
    return (c.find('name').text, m.find('source').text, cm.text if cm is not None else None)
LIT = re.compile(r'"(?:[^"\\\n]|\\.)*"(?:\s*"(?:[^"\\\n]|\\.)*")*')
def unescape(s):
    return re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t'}.get(m.group(1), m.group(1)), s)
lits = {}   # file -> [(text, line)]
for r in roots:
    for d, _, fs in os.walk(r):
        for f in fs:
            if f.endswith(('.cpp', '.h')):
                p = os.path.join(d, f); text = open(p, encoding='utf-8').read()
                lits[p] = (text, [(unescape(''.join(re.findall(r'"((?:[^"\\\n]|\\.)*)"', mt.group(0)))),
                                   text.count('\n', 0, mt.start()) + 1) for mt in LIT.finditer(text)])
def places(ctx, src):
    out = []
    for p, (text, ls) in sorted(lits.items()):
        if re.search(r'(translate\(|= )"%s"' % re.escape(ctx), text):
            out += [(p, n) for s, n in ls if s == src]
    return out
oldroot = ET.parse(old_path).getroot()
tree = ET.parse(ts_path); root = tree.getroot()
new = {}
ctxs = {c.find('name').text: c for c in root.findall('context')}
for c in root.findall('context'):
    for m in c.findall('message'):
        new[key(c, m)] = (c, m)
restored, missing, files_of = 0, [], {}
for oc in oldroot.findall('context'):
    for om in oc.findall('message'):
        k = key(oc, om); otype = om.find('translation').get('type')
        if otype == 'vanished' or otype == 'obsolete':
            continue
        if k in new and new[k][1].find('translation').get('type') not in ('vanished', 'obsolete'):
            continue
        where = places(k[0], k[1])
        if not where:
            missing.append(k); continue
        m = copy.deepcopy(om)
        for l in m.findall('location'): m.remove(l)
        for i, (p, n) in enumerate(where):
            m.insert(i, ET.Element('location', filename=os.path.relpath(p, tsdir), line=str(n)))
        if k in new:
            c, vm = new[k]; idx = list(c).index(vm); c.remove(vm); c.insert(idx, m)
        else:
            c = ctxs.get(k[0])
            if c is None:
                c = ET.SubElement(root, 'context'); ET.SubElement(c, 'name').text = k[0]; ctxs[k[0]] = c
            c.append(m)
        restored += 1
        files_of.setdefault(k[1], set()).update(os.path.abspath(p) for p, _ in where)
dropped = 0
oldkeys = {key(c, m) for c in oldroot.findall('context') for m in c.findall('message')}
for c in root.findall('context'):
    for m in c.findall('message'):
        k = key(c, m)
        if k in oldkeys or m.find('translation').get('type') != 'unfinished' or m.find('translation').text:
            continue
        fs = {os.path.normpath(os.path.join(tsdir, l.get('filename'))) for l in m.findall('location')}
        if k[1] in files_of and fs and fs <= files_of[k[1]]:
            c.remove(m); dropped += 1
added = 0
for c in root.findall('context'):
    for m in c.findall('message'):
        if m.find('translation').get('type') in ('vanished', 'obsolete'): continue
        have = {(os.path.normpath(os.path.join(tsdir, l.get('filename'))), l.get('line')) for l in m.findall('location')}
        for p, n in places(c.find('name').text, m.find('source').text):
            if (os.path.abspath(p), str(n)) not in have:
                m.insert(len(m.findall('location')), ET.Element('location', filename=os.path.relpath(p, tsdir), line=str(n))); added += 1
for c in root.findall('context'):
    if not c.findall('message'): root.remove(c)
print('locations added beside lupdate\'s', added)
tree.write(ts_path, encoding='utf-8', xml_declaration=True)
print(ts_path, 'restored', restored, '; dropped', dropped, 'misfiled copies; not in the code:', missing)

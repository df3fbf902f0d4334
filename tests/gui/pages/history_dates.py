#!/usr/bin/env python3
"""Local times of Unix timestamps in Europe/Prague, as the history shows them.

Usage: history_dates.py TIMESTAMP... ; prints a JSON object timestamp -> text.
"""
import json
import sys
from datetime import datetime
from zoneinfo import ZoneInfo

zone = ZoneInfo("Europe/Prague")
print(json.dumps({ts: datetime.fromtimestamp(int(ts), zone).strftime("%d.%m.%Y %H:%M:%S") for ts in sys.argv[1:]}))

#!/usr/bin/env python3
"""A person's run of the wallet window: under an X server (Xvfb 1280x800x24),
xdotool clicks the centres of named items and types, ImageMagick grabs the
window and compares it with the reference pictures in references/.

  person_run.py HOST REFERENCES OUTPUT [--remake] [--part window|pages]

HOST is gui_pages_host; OUTPUT keeps the screenshots and, for a picture that
differs, its diff image. --remake writes the screenshots as new references
(look at them before committing). --part runs only the window's and wallet
page's steps or only the other pages' (CTest runs the two halves side by
side); without it, every step. Needs DISPLAY, xdotool, import, compare, zbarimg.
"""
import atexit
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common"))
from tied import tied  # noqa: E402
from time_scale import scaled  # noqa: E402

HOST, REFERENCES, OUTPUT = sys.argv[1:4]
REMAKE = "--remake" in sys.argv
PART = sys.argv[sys.argv.index("--part") + 1] if "--part" in sys.argv else None
# Differing pixels a picture may have (fuzz 12 %): font hinting and the
# software renderer's edges stay below it, a missing line of text does not.
BOUND = 2500
FUZZ = "12%"
OWN = "C" + "1" * 94
ALICE = "C" + "a" * 94
TX = "ab" * 32
failures = []
# The hosts' temporary folder: what a host killed outright leaves there goes
# with the run.
HOST_TEMP = tempfile.mkdtemp(prefix="vorn-pages-run-")
atexit.register(shutil.rmtree, HOST_TEMP, True)


def fail(text):
    failures.append(text)
    print("FAIL:", text, flush=True)


def xdotool(*args):
    # No "--sync" on moves: it waits forever when the pointer is already there.
    subprocess.run(["xdotool", *map(str, args)], check=True, timeout=30)
    if args[0] == "mousemove":
        time.sleep(0.05)


class Host:
    def __init__(self, width, height, extra_env=None):
        self.width, self.height = width, height
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_QUICK_BACKEND="software",
                   QT_QUICK_CONTROLS_STYLE="Basic", TZ="Europe/Prague", LANG="C.UTF-8", TMPDIR=HOST_TEMP,
                   **(extra_env or {}))
        self.proc = subprocess.Popen(tied([HOST, str(width), str(height)]), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True, env=env, bufsize=1)
        line = self.proc.stdout.readline().split(" ", 1)
        assert line[0] == "ready", line
        self.control = line[1].strip()
        time.sleep(0.5)

    def ask(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        if not select.select([self.proc.stdout], [], [], scaled(30))[0]:
            raise RuntimeError("the host did not answer " + line)
        return self.proc.stdout.readline().strip()

    def where(self, name):
        answer = self.ask("where " + name)
        return None if answer == "none" else [float(v) for v in answer.split()]

    def get(self, name, prop):
        return self.ask("get %s %s" % (name, prop))

    def scenario(self, methods):
        # The keys file lets the controller see the wallet it made.
        self.ask("scenario " + json.dumps({"methods": methods, "keys_file": "fake keys"}))

    def requests(self, method):
        return int(self.ask("requests " + method))

    def quit(self):
        self.ask("quit")
        self.proc.wait(timeout=scaled(20))


def step(text):
    print("--", text, flush=True)


def wait_for(what, check, timeout=20):
    deadline = time.time() + scaled(timeout)
    while time.time() < deadline:
        if check():
            return True
        time.sleep(0.1)
    fail("timed out waiting for " + what)
    return False


def settle(host, name):
    """Waits until the item stands still: the wheel's scrolling may still be moving its list."""
    last = host.where(name)
    for _ in range(50):
        time.sleep(0.1)
        now = host.where(name)
        if now == last:
            return
        last = now


def scroll_into_view(host, name, area="pageScroll"):
    """Turns the mouse wheel over the area until the item's centre is inside it."""
    scrolled = False
    for _ in range(80):
        item, page = host.where(name), host.where(area)
        if item is None or page is None:
            return
        centre = item[1] + item[3] / 2
        if page[1] + 10 <= centre <= page[1] + page[3] - 10 or not (page[0] <= item[0] <= page[0] + page[2]):
            if scrolled:
                settle(host, name)
            return
        scrolled = True
        xdotool("mousemove", int(page[0] + page[2] / 2), int(page[1] + page[3] / 2))
        xdotool("click", "5" if centre > page[1] + page[3] - 10 else "4")
        time.sleep(0.05)
    fail("could not scroll to " + name)


def click(host, name, on_page=True, rest=0):
    """A click at the item's centre; `rest` seconds before it once it is in view: a
    button that sends coins takes a click only once it has stood still a moment."""
    if not wait_for("item " + name, lambda: host.where(name) is not None, 10):
        return
    if on_page:
        scroll_into_view(host, name)
    time.sleep(rest)
    x, y, w, h = host.where(name)
    xdotool("mousemove", int(x + w / 2), int(y + h / 2))
    xdotool("click", "1")
    time.sleep(0.3)


def type_text(text):
    xdotool("type", "--delay", "15", text)
    time.sleep(0.2)


def key(*keys):
    for k in keys:
        xdotool("key", k)
        time.sleep(0.1)


def grab(host, name):
    xdotool("mousemove", 1279, 799)
    time.sleep(0.6)
    shot = os.path.join(OUTPUT, "%s-%d.png" % (name, host.width))
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+0+0" % (host.width, host.height),
                    "+repage", shot], check=True)
    reference = os.path.join(REFERENCES, os.path.basename(shot))
    if REMAKE:
        subprocess.run(["cp", shot, reference], check=True)
        return shot
    if not os.path.exists(reference):
        fail("no reference " + reference)
        return shot
    diff = shot.replace(".png", ".diff.png")
    run = subprocess.run(["compare", "-metric", "AE", "-fuzz", FUZZ, reference, shot, diff],
                         capture_output=True, text=True)
    differing = float(run.stderr.split()[0]) if run.stderr.strip() else 1e9
    print("%s: %d differing pixels" % (os.path.basename(shot), differing), flush=True)
    if differing > BOUND:
        fail("%s differs from its reference in %d pixels (diff kept in %s)" % (shot, differing, diff))
    else:
        os.remove(diff)
    return shot


def open_chapter(host, index):
    if host.where("chapter%d" % index) is None and host.where("toolbarToggle") is not None:
        click(host, "toolbarToggle", False)
        time.sleep(0.4)
    # The last chapters sit below the fold of a short chapter list.
    scroll_into_view(host, "chapter%d" % index, "chapterScroll")
    click(host, "chapter%d" % index, False)
    if host.width < 680 and host.get("toolbarToggle", "text") == "Skrýt lištu":
        click(host, "toolbarToggle", False)
        time.sleep(0.4)


def history_rows(count):
    rows = []
    for i in range(count):
        rows.append({"txid": "%064x" % (i + 1), "amount": 100000000 * (i + 1), "timestamp": 1700000000 + 3600 * i,
                     "height": 50 + i % 40, "type": "in", "address": OWN,
                     "payment_id": "0000000000000000", "note": "najem %d" % i if i % 5 == 0 else ""})
    return rows


def new_password(host):
    # The same password the other steps unlock with.
    click(host, "unlockPassword")
    type_text("heslo-12345")
    click(host, "unlockRepeat")
    type_text("heslo-12345")
    click(host, "unlockAction")


def road(width, height):
    host = Host(width, height)
    grab(host, "closed")
    host.scenario({"get_balance": {"result": {"balance": 1234550000000, "unlocked_balance": 1000000000000}},
                   "get_transfers": {"result": {"in": history_rows(35)}},
                   "get_height": {"result": {"height": 100}}})
    click(host, "openBook", False)
    wait_for("open book", lambda: host.get("mainWindow", "bookOpened") == "true")
    time.sleep(0.5)

    # A new wallet: the password twice, then the balance.
    step('A new wallet: the password twice, then the balance.')
    new_password(host)
    wait_for("balance", lambda: host.get("balanceAmount", "text") == "12 345,500 VORN", 40)
    wait_for("synchronised", lambda: host.get("balanceHeading", "text") == "Zůstatek", 40)
    grab(host, "overview")

    # Receive: the address's QR code read back from the screen, then an invoice.
    step("Receive: the address's QR code read back from the screen, then an invoice.")
    open_chapter(host, 2)
    wait_for("receive QR", lambda: host.where("receiveAddressQr") is not None)
    scroll_into_view(host, "receiveAddressQr")
    shot = grab(host, "receive")
    x, y, w, h = host.where("receiveAddressQr")
    cut = os.path.join(OUTPUT, "receive-qr-%d.png" % width)
    subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (w + 24, h + 24, x - 12, y - 12), "+repage",
                    "-bordercolor", "white", "-border", "20", cut], check=True)
    read = subprocess.run(["zbarimg", "--raw", "-q", cut], capture_output=True, text=True).stdout.strip()
    if read != OWN:
        fail("the receive QR code reads %r" % read)
    host.scenario({"make_integrated_address": {"result": {"integrated_address": OWN + "z" * 11,
                                                          "payment_id": "5653017fffffffff"}},
                   "get_transfers": {"result": {"in": history_rows(35)}}})
    click(host, "receiveVariableSymbol")
    type_text("7")
    click(host, "makeInvoice")
    wait_for("invoice", lambda: host.where("invoiceAddress") is not None, 20)

    # Send: recipient, address check, amount, review, confirm; one relay.
    step('Send: recipient, address check, amount, review, confirm; one relay.')
    host.scenario({"validate_address": {"result": {"valid": True, "nettype": "mainnet", "integrated": False,
                                                   "subaddress": False}},
                   "transfer": {"result": {"tx_hash": TX, "tx_metadata": "beef", "fee": 5, "amount": 150000000}},
                   "relay_tx": {"result": {"tx_hash": TX}},
                   "get_transfers": {"result": {"in": history_rows(35)}}})
    open_chapter(host, 1)
    click(host, "sendRecipient")
    type_text(ALICE)
    click(host, "checkRecipient")
    wait_for("valid address", lambda: host.where("recipientQr") is not None)
    click(host, "sendAmount")
    type_text("1,5")
    click(host, "preparePayment")
    wait_for("review", lambda: host.where("confirmPayment") is not None, 30)
    grab(host, "review")
    click(host, "confirmPayment", rest=0.6)
    wait_for("relay", lambda: host.requests("relay_tx") == 1, 30)
    wait_for("sent", lambda: host.where("lastTransfer") is not None, 30)
    time.sleep(1)
    if host.requests("relay_tx") != 1:
        fail("relay_tx sent %d times" % host.requests("relay_tx"))

    # History: search, filter by keyboard, 30 more.
    step('History: search, filter by keyboard, 30 more.')
    open_chapter(host, 3)
    wait_for("history", lambda: host.get("historyCount", "text") == "Záznamů: 35 z 35", 20)
    click(host, "moreHistory")
    wait_for("all rows", lambda: host.where("moreHistory") is None)
    click(host, "historySearch")
    type_text("najem")
    wait_for("search", lambda: host.get("historyCount", "text") == "Záznamů: 7 z 35")
    # The chapter's own button brings the page back to its top, wherever the wheel left it.
    open_chapter(host, 3)
    grab(host, "history")
    click(host, "historyFilter")
    key("Down", "Down", "Return")
    wait_for("outgoing filter", lambda: host.get("historyFilter", "currentIndex") == "2")
    wait_for("no match", lambda: host.where("historyNoMatch") is not None)

    # A payment message with markup is shown as it came.
    step('A payment message with markup is shown as it came.')
    host.ask("message %s <b>tučně</b> <i>kurzíva</i>" % TX)
    wait_for("message", lambda: host.get("messageBody", "text") == "<b>tučně</b> <i>kurzíva</i>")
    grab(host, "message")
    key("Escape")
    host.quit()


def words_and_focus(width, height):
    host = Host(width, height)
    words = " ".join("slovo%d" % i for i in range(1, 26))
    host.scenario({"query_key": {"result": {"key": words}}, "get_height": {"result": {"height": 100}}})
    click(host, "openBook", False)
    new_password(host)
    wait_for("open", lambda: host.where("lockWallet") is not None, 40)

    # God's Words after the password, gone 30 s later.
    step("God's Words after the password, gone 30 s later.")
    open_chapter(host, 4)
    click(host, "verifyPassword")
    type_text("heslo-12345")
    click(host, "revealHolyWords")
    wait_for("words", lambda: host.get("holyWordsText", "text").startswith("1. slovo1     2. slovo2"), 20)
    shown = time.time()
    grab(host, "words")
    wait_for("words hidden", lambda: host.where("holyWordsText") is None, 40)
    if time.time() - shown < 25:
        fail("the words went after %.1f s" % (time.time() - shown))

    # Another window takes the focus: a typed password is gone.
    step('Another window takes the focus: a typed password is gone.')
    click(host, "verifyPassword")
    type_text("rozepsane")
    if host.get("verifyPassword", "text") != "rozepsane":
        fail("the password field did not take the typing")
    blank = subprocess.Popen(tied([HOST, "--blank"]), env=dict(os.environ, QT_QPA_PLATFORM="xcb"))
    window = ""
    deadline = time.time() + 10
    while not window and time.time() < deadline:
        window = subprocess.run(["xdotool", "search", "--name", "^blank$"], capture_output=True, text=True).stdout.split()
        time.sleep(0.2)
    if window:
        xdotool("windowfocus", "--sync", window[0])
        wait_for("password wiped", lambda: host.get("verifyPassword", "text") == "", 10)
    else:
        fail("no second window")
    blank.terminate()
    blank.wait()

    # A book added through the books manager.
    step('A book added through the books manager.')
    open_chapter(host, 0)
    host.scenario({"get_height": {"result": {"height": 100}},
                   "get_address": {"result": {"address": "C" + "2" * 94}},
                   "close_wallet": {"result": {}}, "change_wallet_password": {"result": {}},
                   "query_key": {"result": {"key": " ".join("word%d" % i for i in range(25))}}})
    click(host, "walletSwitcher")
    click(host, "addBook")
    click(host, "bookWay_random")
    click(host, "bookPassword")
    type_text("heslo-12345")
    click(host, "bookSubmit")
    if not wait_for("book added", lambda: host.get("bookStatus", "text") == "Nová peněženka je vybraná.", 60):
        print("books status:", host.get("bookStatus", "text"), "| wallet:", host.get("statusLine", "text"))
    host.quit()


def keyboard_unlock(width, height):
    host = Host(width, height)
    host.scenario({"get_height": {"result": {"height": 100}}})
    # Create the wallet, lock it, then unlock it with the keyboard alone.
    step('Create the wallet, lock it, then unlock it with the keyboard alone.')
    key("space")
    wait_for("open book", lambda: host.get("mainWindow", "bookOpened") == "true")
    time.sleep(0.5)
    new_password(host)
    wait_for("open", lambda: host.where("lockWallet") is not None, 40)
    # The overview grows line by line until the wallet has synchronised (the
    # mana lines come last) and moves the button down: a click before that
    # can land on the repair button above it, whose dialog then holds the page.
    wait_for("synchronised", lambda: host.get("balanceHeading", "text") == "Zůstatek", 40)
    click(host, "lockWallet")
    wait_for("locked", lambda: host.where("unlockPassword") is not None, 40)
    click(host, "chapter0")
    for _ in range(40):
        if host.ask("focus") == "unlockPassword":
            break
        key("Tab")
    if host.ask("focus") != "unlockPassword":
        fail("Tab never reached the password field")
    type_text("heslo-12345")
    key("Tab")
    if host.ask("focus") != "unlockAction":
        fail("Tab after the password reached %s" % host.ask("focus"))
    grab(host, "keyboard")
    key("space")
    wait_for("unlocked by keyboard", lambda: host.where("lockWallet") is not None, 40)
    host.quit()


def running(pid):
    """Whether the process lives; one ended but not reaped yet has ended."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def descendants(pid):
    """The processes below PID now, each as (pid, start time, command line):
    the start time tells one from a later process given the same pid."""
    below = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except (OSError, IndexError):
            continue
        below.setdefault(int(fields[1]), []).append((int(entry), fields[19], command))
    found, parents = [], [pid]
    while parents:
        for child in below.get(parents.pop(), []):
            found.append(child)
            parents.append(child[0])
    return found


def left_of(processes):
    """Those of the processes that still live (not ended, not a zombie)."""
    left = []
    for pid, start, command in processes:
        try:
            with open("/proc/%d/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if fields[19] == start and fields[0] != "Z":
            left.append((pid, start, command))
    return left


def quit_paths(width, height):
    """The session ends the window: SIGTERM locks the wallet first, and after
    SIGKILL the service still ends by itself; whatever else the window
    started, the maker's stand-in among it, ends with it either way."""
    for signal_name in ("SIGTERM", "SIGKILL"):
        step("Create a wallet, then end the window with %s." % signal_name)
        host = Host(width, height)
        key("space")
        wait_for("open book", lambda: host.get("mainWindow", "bookOpened") == "true")
        time.sleep(0.5)
        new_password(host)
        wait_for("open", lambda: host.where("lockWallet") is not None, 40)
        # Held open: the host removes the folder when it ends cleanly.
        log = open(os.path.join(host.control, "log.jsonl"), encoding="utf-8")
        entries = [json.loads(line) for line in log]
        start = [e for e in entries if e.get("event") == "start"][-1]
        wallet_dir = start["argv"][start["argv"].index("--wallet-dir") + 1]
        started = descendants(host.proc.pid)
        if not any("maker_origin.py" in command for _, _, command in started):
            fail("the window holds no maker stand-in to end: %r" % started)
        host.proc.send_signal(getattr(signal, signal_name))
        try:
            code = host.proc.wait(timeout=scaled(15))
        except subprocess.TimeoutExpired:
            fail("the window did not end on %s" % signal_name)
            host.proc.kill()
            code = host.proc.wait()
        if signal_name == "SIGTERM" and code != 0:
            fail("the window ended with %s on SIGTERM" % code)
        wait_for("the service to end after %s" % signal_name, lambda: not running(start["pid"]), 5)
        if not wait_for("what the window started to end after %s" % signal_name,
                        lambda: not left_of(started), 5):
            for pid, _, command in left_of(started):
                fail("%s outlived the window: %s" % (pid, command))
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        entries += [json.loads(line) for line in log]
        log.close()
        if not any(e.get("event") == "SIGTERM" for e in entries):
            fail("the service was not asked to store and end after %s" % signal_name)
        if signal_name == "SIGTERM" and os.path.exists(start["cwd"]):
            fail("the session folder outlived the window")
        if running(start["pid"]):
            os.kill(start["pid"], signal.SIGKILL)
        shutil.rmtree(host.control, ignore_errors=True)
        shutil.rmtree(os.path.dirname(wallet_dir), ignore_errors=True)


def fake_log(host, method):
    """The params of each request of METHOD the fake service logged."""
    found = []
    with open(os.path.join(host.control, "log.jsonl"), encoding="utf-8") as log:
        for line in log:
            entry = json.loads(line)
            if entry.get("event") == "request" and entry.get("auth") and entry.get("method") == method:
                found.append(json.loads(entry["body"]).get("params"))
    return found


def staking_settings_chat(width, height):
    config = tempfile.mkdtemp(prefix="vorn-pages-config-")
    host = Host(width, height, {"XDG_CONFIG_HOME": config})
    stake = "cd" * 32
    host.ask("heights 10002")
    host.scenario({"get_height": {"result": {"height": 10002}},
                   "vorn_stakes": {"result": {"active": True, "positions": [
                       {"deposit_txid": "ef" * 32, "output_index": 0, "principal": 500000000, "term_days": 30,
                        "withdrawal_txid": ""}]}},
                   "vorn_prepare_stake": {"result": {"tx_hash": stake, "tx_metadata": "beef", "fee": 1000000}},
                   "relay_tx": {"result": {"tx_hash": stake}}})
    click(host, "openBook", False)
    wait_for("open book", lambda: host.get("mainWindow", "bookOpened") == "true")
    time.sleep(0.5)
    new_password(host)
    wait_for("open", lambda: host.where("lockWallet") is not None, 40)

    # A deposit typed, its term chosen with the keyboard, reviewed and sent.
    step("A deposit typed, its term chosen with the keyboard, reviewed and sent.")
    open_chapter(host, 8)
    wait_for("activation reached", lambda: host.get("loadStakes", "enabled") == "true", 40)
    click(host, "loadStakes")
    wait_for("deposits", lambda: host.where("stakeAmount") is not None, 20)
    click(host, "stakeAmount")
    type_text("2,5")
    click(host, "stakeTerm")
    key("Down", "Down", "Return")
    wait_for("180 days", lambda: host.get("stakeTerm", "displayText") == "Doba vkladu · 180 dní")
    click(host, "prepareStake")
    wait_for("staking review", lambda: host.where("stakingConfirm") is not None, 20)
    grab(host, "staking")
    if fake_log(host, "vorn_prepare_stake") != [{"amount": 250000000, "term_days": 180}]:
        fail("the deposit was prepared as %r" % fake_log(host, "vorn_prepare_stake"))
    click(host, "stakingConfirm")
    wait_for("relay", lambda: host.requests("relay_tx") == 1, 30)
    wait_for("review dropped", lambda: host.where("stakingConfirm") is None, 30)

    # English and German from the header turn the open page's texts.
    step("English and German from the header turn the open page's texts.")
    for code, title, line in (("en", "Staking", "Staking activation at block 10000"),
                              ("de", "Staking", "Staking-Aktivierung ab Block 10000"),
                              ("cs", "Staking", "Aktivace stakingu od bloku 10000")):
        click(host, "headerLanguage_" + code, False)
        wait_for(code + " texts", lambda: host.get("stakingActivation", "text") == line)
        if host.get("pageTitle", "text") != title:
            fail("the title in %s reads %s" % (code, host.get("pageTitle", "text")))
        if code == "de":
            wait_for("German button", lambda: host.get("loadStakes", "text") == "Meine Einlagen laden")
            grab(host, "staking-de")

    # Settings, then its advertising button turns to the advertising chapter.
    step("Settings, then its advertising button turns to the advertising chapter.")
    click(host, "openSettings", False)
    wait_for("settings", lambda: host.get("mainWindow", "page") == "7")
    wait_for("version line", lambda: host.get("installedWalletVersion", "text") == "Nainstalovaná verze 1.0.20")
    grab(host, "settings")
    click(host, "openAdsSettings")
    wait_for("advertising chapter", lambda: host.get("mainWindow", "page") == "11")
    wait_for("advertising page", lambda: host.where("receiveVornAds") is not None)

    # The confessional against the chat fake: join, send, report, leave.
    step("The confessional against the chat fake: join, send, report, leave.")
    open_chapter(host, 9)
    wait_for("rooms", lambda: host.get("confessionalRooms", "displayText") == "Kaple", 20)
    click(host, "confessionalJoin")
    wait_for("joined", lambda: host.get("confessionalRoomLine", "text") == "Poutník · Online 2", 20)
    click(host, "confessionalMessage")
    type_text("Amen")
    key("Return")
    wait_for("sent", lambda: host.ask("chat send") == "1", 20)
    wait_for("field cleared", lambda: host.get("confessionalMessage", "text") == "", 20)
    # The wheel leaves both lists a pixel apart from run to run: the picture is taken from their tops.
    host.ask("set chapterScroll contentY 0")
    host.ask("set pageScroll contentY 0")
    grab(host, "confessional")
    click(host, "confessionalReport_4")
    wait_for("reported", lambda: host.ask("chat report") == "1", 20)
    click(host, "confessionalLeave")
    wait_for("left", lambda: host.ask("chat leave") == "1", 20)
    wait_for("room closed", lambda: host.where("confessionalRoomLine") is None, 20)
    host.quit()
    shutil.rmtree(config, ignore_errors=True)


def other_pages(width, height):
    # Settings of their own: the reading place, the node's peers and the
    # autostart entry start from their defaults and stay out of the user's.
    config = tempfile.mkdtemp(prefix="vorn-pages-config-")
    host = Host(width, height, {"XDG_CONFIG_HOME": config})
    host.scenario({"get_height": {"result": {"height": 100}}})
    click(host, "openBook", False)
    wait_for("open book", lambda: host.get("mainWindow", "bookOpened") == "true")
    time.sleep(0.5)

    step("Mining: starting needs an unlocked wallet.")
    open_chapter(host, 5)
    wait_for("mining page", lambda: host.where("miningAction") is not None)
    if host.get("miningAction", "enabled") != "false":
        fail("mining can be started while the wallet is locked")
    grab(host, "mining-locked")

    step("Bible: next, previous and a search in the book list.")
    open_chapter(host, 6)
    wait_for("Bible page", lambda: host.get("bibleChapter", "text") == "Kapitola 1 · Kapitola 1")
    click(host, "bibleNext")
    wait_for("next chapter", lambda: host.get("bibleChapter", "text") == "Kapitola 2 · Kapitola 2")
    click(host, "biblePrevious")
    wait_for("previous chapter", lambda: host.get("bibleChapter", "text") == "Kapitola 1 · Kapitola 1")
    click(host, "bibleBook")
    wait_for("book list", lambda: host.get("biblePicker", "opened") == "true")
    click(host, "biblePickerSearch", False)
    type_text("kniha 7")
    wait_for("filtered books", lambda: host.get("biblePickerRow1", "text") == "Kniha 70")
    grab(host, "bible-picker")
    click(host, "biblePickerRow1", False)
    wait_for("chosen book", lambda: host.get("bibleBook", "text") == "Kniha · Kniha 70")
    if host.get("bibleChapter", "text") != "Kapitola 1 · Kapitola 1":
        fail("a chosen book opened at %r" % host.get("bibleChapter", "text"))
    grab(host, "bible")

    step("Own node: peers typed and saved, a port of 80 refused.")
    open_chapter(host, 12)
    wait_for("node page", lambda: host.where("ownNodePeers") is not None)
    click(host, "ownNodePeers")
    key("ctrl+a", "BackSpace")
    type_text("https://peer.example.org")
    key("Return")
    type_text("https://second.example.net:8443")
    click(host, "ownNodePeerPort")
    key("ctrl+a", "BackSpace")
    type_text("20000")
    # From the port the keyboard reaches the save button; the wheel would
    # scroll the peer editor under the pointer instead of the page.
    key("Tab", "space")
    wait_for("peers saved", lambda: host.get("ownNodePeers", "text")
             == "https://peer.example.org https://second.example.net:8443"
             and host.get("ownNodeError", "visible") == "false")
    click(host, "ownNodePeerPort")
    key("ctrl+a", "BackSpace")
    type_text("80")
    key("Tab", "space")
    wait_for("port refused", lambda: host.get("ownNodeError", "text")
             == "Zadej port 1024–65535 a nejvýše 16 adres uzlů.")
    # The chapter's own button brings the page to its top, where the refusal
    # shows; a position left by the wheel would differ from run to run.
    open_chapter(host, 12)
    time.sleep(0.5)
    grab(host, "node-refused")

    step("Altar: an offering reviewed in the send chapter, sent, and its reward shown.")
    open_chapter(host, 0)
    host.scenario({"get_balance": {"result": {"balance": 1234550000000, "unlocked_balance": 1000000000000}},
                   "get_height": {"result": {"height": 100}},
                   "validate_address": {"result": {"valid": True, "nettype": "mainnet", "integrated": False,
                                                   "subaddress": False}},
                   # The candle's variable symbol 11005 in the altar's address.
                   "make_integrated_address": {"result": {"integrated_address": "C" + "b" * 105,
                                                          "payment_id": "56530511005fffff"}},
                   "transfer": {"result": {"tx_hash": TX, "tx_metadata": "beef", "fee": 5, "amount": 100000000}},
                   "relay_tx": {"result": {"tx_hash": TX}}})
    new_password(host)
    wait_for("synchronised", lambda: host.get("balanceHeading", "text") == "Zůstatek", 40)
    # The altar sits below the panel's fold: the wheel brings it up.
    panel = host.where("chapterPanel")
    xdotool("mousemove", int(panel[0] + panel[2] / 2), int(panel[1] + panel[3] / 2))
    for _ in range(6):
        xdotool("click", "5")
    open_chapter(host, 10)
    click(host, "altarOffer-candle")
    wait_for("send chapter", lambda: host.get("mainWindow", "page") == "1", 30)
    wait_for("review", lambda: host.where("confirmPayment") is not None, 30)
    grab(host, "altar-review")
    click(host, "confirmPayment", rest=0.6)
    wait_for("relay", lambda: host.requests("relay_tx") == 1, 30)
    click(host, "returnToAltar")
    wait_for("reward", lambda: host.get("altarReceipt", "text")
             == "Digitální svíčka hoří. Ať se data cestou neztratí.", 30)
    grab(host, "altar-reward")
    host.quit()
    shutil.rmtree(config, ignore_errors=True)


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    started = time.time()
    if PART in (None, "window"):
        words_and_focus(1180, 780)
        for width, height in ((1180, 780), (679, 780)):
            road(width, height)
        keyboard_unlock(1180, 780)
        quit_paths(1180, 780)
    if PART in (None, "pages"):
        staking_settings_chat(1180, 780)
        other_pages(1180, 780)
    print("person's run: %d failures in %.0f s" % (len(failures), time.time() - started))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

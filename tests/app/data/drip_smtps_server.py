# A mail server that misbehaves at one step, for the SMTP client's tests:
# TLS from the first byte on 127.0.0.1, a port of the system's choosing
# (printed as "PORT n"), one connection. Every reply is plain and prompt
# except the one of STEP, which is sent as MODE says:
#
#   drip     the whole reply, one byte per write, PAUSE seconds apart
#   endless  continuation lines one byte per write, never the last line
#   stall    half the reply one byte per write, then silence
#   close    half the reply one byte per write, then the connection closed
#
# However the client behaves, the server ends the connection after LIMIT
# seconds, so a client that waits for ever is seen by its time, not hung.
#
#   drip_smtps_server.py CERT KEY STEP MODE LIMIT [PAUSE]
#   STEP: greeting, ehlo, auth or message; PAUSE 0.02 unless given
import socket
import ssl
import sys
import time

cert, key, step, mode, limit = sys.argv[1:6]
limit = float(limit)
PAUSE = float(sys.argv[6]) if len(sys.argv) > 6 else 0.02

REPLIES = {
    "greeting": b"220 localhost ESMTP ready\r\n",
    "ehlo": b"250-localhost\r\n250-8BITMIME\r\n250-AUTH PLAIN\r\n250 HELP\r\n",
    "auth": b"235 2.7.0 Authentication successful\r\n",
    "message": b"250 2.0.0 Queued as 12345\r\n",
}
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print("PORT %d" % listener.getsockname()[1], flush=True)

raw, _ = listener.accept()
# Small writes must leave as small packets, not gathered into one.
raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
started = time.monotonic()
raw.settimeout(limit)
conn = context.wrap_socket(raw, server_side=True)


def left():
    return limit - (time.monotonic() - started)


writes = 0


def drip(data):
    global writes
    for i in range(len(data)):
        if left() <= 0:
            return False
        conn.sendall(data[i:i + 1])
        writes += 1
        time.sleep(PAUSE)
    return True


def report():
    # How many writes the reply took, for the test to hold its case against.
    print("WRITES %d" % writes, flush=True)


def answer(name, reply):
    if name != step:
        conn.sendall(reply)
        return True
    if mode == "drip":
        done = drip(reply)
        report()
        return done
    if mode == "endless":
        while drip(b"250-still thinking\r\n"):
            pass
        return False
    drip(reply[:len(reply) // 2])
    report()
    if mode == "stall":
        while left() > 0:
            time.sleep(min(0.1, max(left(), 0)))
    return False


pending = b""


def line():
    global pending
    while b"\r\n" not in pending:
        conn.settimeout(max(left(), 0.01))
        chunk = conn.recv(4096)
        if not chunk:
            return None
        pending += chunk
    text, _, pending = pending.partition(b"\r\n")
    return text


def serve():
    if not answer("greeting", REPLIES["greeting"]):
        return
    while True:
        command = line()
        if command is None:
            return
        verb = command.split(b" ")[0].upper()
        if verb == b"EHLO":
            ok = answer("ehlo", REPLIES["ehlo"])
        elif verb == b"AUTH":
            ok = answer("auth", REPLIES["auth"])
        elif verb in (b"MAIL", b"RCPT"):
            conn.sendall(b"250 2.1.0 OK\r\n")
            ok = True
        elif verb == b"DATA":
            conn.sendall(b"354 End data with <CR><LF>.<CR><LF>\r\n")
            while True:
                body = line()
                if body is None:
                    return
                if body == b".":
                    break
            ok = answer("message", REPLIES["message"])
        elif verb == b"QUIT":
            conn.sendall(b"221 2.0.0 Bye\r\n")
            return
        else:
            conn.sendall(b"502 5.5.2 Unknown command\r\n")
            ok = True
        if not ok:
            return


try:
    serve()
except (OSError, ssl.SSLError):
    pass
finally:
    try:
        conn.close()
    except OSError:
        pass

# A mail server for the crash report's tests: SMTP with TLS from the first
# byte on 127.0.0.1, a port of the system's choosing (printed as "PORT n"),
# AUTH PLAIN against one account. Each accepted message is written whole to
# the given folder, with its envelope beside it.
#
#   smtps_server.py FOLDER CERT KEY USER PASSWORD
import asyncio
import json
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

folder, cert, key, user, password = sys.argv[1:6]

# The whole connection is TLS from its first byte, which the server's own
# check (made for STARTTLS) does not see.
warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")


class Keeper:
    async def handle_DATA(self, server, session, envelope):
        n = len([f for f in os.listdir(folder) if f.endswith(".eml")])
        base = os.path.join(folder, "message-%d" % n)
        with open(base + ".json", "w") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
        with open(base + ".part", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        os.rename(base + ".part", base + ".eml")
        return "250 OK"


def authenticate(server, session, envelope, mechanism, data):
    ok = (mechanism == "PLAIN" and isinstance(data, LoginPassword)
          and data.login == user.encode() and data.password == password.encode())
    return AuthResult(success=ok, handled=False)


async def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(Keeper(), hostname="localhost", authenticator=authenticate,
                     auth_required=True, auth_require_tls=False),
        "127.0.0.1", 0, ssl=context)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()


asyncio.run(main())

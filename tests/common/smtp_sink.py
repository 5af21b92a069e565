#!/usr/bin/python3
"""A local SMTP server for the mail tests (aiosmtpd): it keeps every message
it takes as <n>.eml with <n>.json (envelope, log-in, TLS) in a folder, and
prints "PORT <n>" once it listens on 127.0.0.1.

  smtp_sink.py DIR [--port N] [--starttls CERT KEY] [--tls CERT KEY]
               [--auth USER:PASSWORD] [--auth-in-clear] [--reject CODE]
               [--delay SECONDS]
               [--refuse-rcpt ADDRESS]... [--defer-rcpt ADDRESS]...

--auth requires a log-in before MAIL; --auth-in-clear offers AUTH without
TLS (a badly set server), so a test can see that no password is sent to
it; every log-in attempt is appended to DIR/auth.log. --reject answers the
message's data with CODE; --delay waits that long before answering it;
--refuse-rcpt answers 550 to that recipient, --defer-rcpt 451.
"""
import argparse
import asyncio
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    p = argparse.ArgumentParser()
    p.add_argument("dir")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--starttls", nargs=2)
    p.add_argument("--tls", nargs=2)
    p.add_argument("--auth")
    p.add_argument("--auth-in-clear", action="store_true")
    p.add_argument("--reject", type=int)
    p.add_argument("--delay", type=float, default=0)
    p.add_argument("--refuse-rcpt", action="append", default=[])
    p.add_argument("--defer-rcpt", action="append", default=[])
    a = p.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    count = [len([f for f in os.listdir(a.dir) if f.endswith(".eml")])]

    def context(pair):
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(pair[0], pair[1])
        return ctx

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, options):
            if address in a.refuse_rcpt:
                return "550 5.1.1 No such user here"
            if address in a.defer_rcpt:
                return "451 4.3.0 Try again later"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            if a.delay:
                await asyncio.sleep(a.delay)
            if a.reject:
                return "%d 5.7.1 Refused by the test sink" % a.reject
            count[0] += 1
            base = os.path.join(a.dir, "%04d" % count[0])
            with open(base + ".json.tmp", "w") as f:
                json.dump({
                    "from": envelope.mail_from,
                    "rcpt": envelope.rcpt_tos,
                    "login": getattr(session, "vt_login", None),
                    "tls": session.ssl is not None or bool(a.tls),
                }, f)
            with open(base + ".eml.tmp", "wb") as f:
                f.write(envelope.original_content)
            os.rename(base + ".json.tmp", base + ".json")
            os.rename(base + ".eml.tmp", base + ".eml")
            return "250 2.0.0 Kept by the test sink"

    def authenticator(server, session, envelope, mechanism, data):
        ok = False
        if isinstance(data, LoginPassword) and a.auth:
            user, password = a.auth.split(":", 1)
            ok = data.login.decode() == user and data.password.decode() == password
            if ok:
                session.vt_login = data.login.decode()
        with open(os.path.join(a.dir, "auth.log"), "a") as f:
            f.write("%s tls=%s ok=%s\n" % (mechanism, session.ssl is not None, ok))
        return AuthResult(success=ok, handled=False)

    def factory():
        kw = {}
        if a.starttls:
            kw["tls_context"] = context(a.starttls)
        if a.auth:
            kw["authenticator"] = authenticator
            kw["auth_required"] = True
            kw["auth_require_tls"] = not a.auth_in_clear and not a.tls
        return SMTP(Handler(), hostname="sink.test", **kw)

    async def serve():
        server = await asyncio.get_running_loop().create_server(
            factory, "127.0.0.1", a.port, ssl=context(a.tls) if a.tls else None, reuse_address=True)
        print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
        await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    sys.exit(main())

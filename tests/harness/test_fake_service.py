#!/usr/bin/env python3
"""Checks the fake web service itself: scripting, recording, delays, drops and TLS."""

import http.client
import json
import os
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


def start(tmp, tls=False):
    port_file = os.path.join(tmp, "port")
    args = [sys.executable, os.path.join(HERE, "fake_service.py"), "--port-file", port_file]
    if tls:
        for cmd in (
            f"openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            f"-keyout {tmp}/ca.key -out {tmp}/ca.pem -days 1 -subj /CN=TestCA",
            f"openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
            f"-keyout {tmp}/s.key -out {tmp}/s.csr -subj /CN=localhost",
        ):
            subprocess.run(cmd, shell=True, check=True, capture_output=True)
        with open(f"{tmp}/ext", "w") as f:
            f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n")
        subprocess.run(f"openssl x509 -req -in {tmp}/s.csr -CA {tmp}/ca.pem -CAkey {tmp}/ca.key "
                       f"-CAcreateserial -out {tmp}/s.pem -days 1 -extfile {tmp}/ext",
                       shell=True, check=True, capture_output=True)
        args += ["--cert", f"{tmp}/s.pem", "--key", f"{tmp}/s.key"]
    proc = subprocess.Popen(args)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if os.path.exists(port_file):
            return proc, int(open(port_file).read())
        time.sleep(0.01)
    proc.kill()
    raise RuntimeError("fake service did not start")


class FakeServiceTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.proc, self.port = start(self.tmp.name)

    def tearDown(self):
        self.proc.terminate()
        self.proc.wait()
        self.tmp.cleanup()

    def call(self, method, path, body=None, headers=None, timeout=5):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        conn.request(method, path, body=body, headers=headers or {})
        r = conn.getresponse()
        data = r.read()
        conn.close()
        return r.status, r.getheader("Content-Type"), data

    def script(self, path, *responses, query=None):
        script = {"path": path, "responses": list(responses)}
        if query:
            script["query"] = query
        status, _, _ = self.call("POST", "/__fake/script", json.dumps(script))
        self.assertEqual(status, 200)

    def test_unscripted_path_is_404_and_recorded(self):
        status, _, _ = self.call("GET", "/translate_tts?q=a%20b&tl=en", headers={"X-A": "1"})
        self.assertEqual(status, 404)
        _, _, data = self.call("GET", "/__fake/requests")
        [req] = json.loads(data)
        self.assertEqual((req["method"], req["path"], req["query"]),
                         ("GET", "/translate_tts", "q=a%20b&tl=en"))
        self.assertIn(["X-A", "1"], req["headers"])

    def test_responses_in_order_last_repeats(self):
        self.script("/23.txt", {"status": 503, "body": "busy", "content_type": "text/html"},
                    {"status": 200, "body": "2.4", "content_type": "text/plain"})
        got = [self.call("GET", "/23.txt")[::2] for _ in range(3)]
        self.assertEqual(got, [(503, b"busy"), (200, b"2.4"), (200, b"2.4")])

    def test_scripts_by_query_key(self):
        self.script("/translate_a/single", {"status": 403, "body": "<html/>"})
        self.script("/translate_a/single", {"status": 200, "body": "at"}, query={"client": "at"})
        self.script("/translate_a/single",
                    {"status": 302, "headers": {"Location": "/sorry/index"}},
                    query={"client": "gtx", "sl": "en"})
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        conn.request("GET", "/translate_a/single?client=gtx&sl=en&q=x")
        r = conn.getresponse()
        r.read()
        conn.close()
        self.assertEqual((r.status, r.getheader("Location")), (302, "/sorry/index"))
        got = [self.call("GET", "/translate_a/single?" + q)[::2]
               for q in ("client=at&q=a", "client=t&q=a", "client=gtx&sl=de", "client=atx")]
        self.assertEqual(got, [(200, b"at"), (403, b"<html/>"), (403, b"<html/>"),
                               (403, b"<html/>")])

    def test_post_body_is_recorded_byte_exact(self):
        self.script("/translate_a/single", {"body_b64": "AAEC", "content_type": "x/y"})
        status, ctype, data = self.call("POST", "/translate_a/single?sl=auto", body=b"q=\xd0\x96")
        self.assertEqual((status, ctype, data), (200, "x/y", b"\x00\x01\x02"))
        _, _, tsv = self.call("GET", "/__fake/requests?format=tsv")
        fields = tsv.decode().split("\t")
        self.assertEqual(fields[:2], ["POST", "/translate_a/single"])

    def test_drop_closes_without_answer(self):
        self.script("/translate_a/single", {"drop": True})
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            self.call("POST", "/translate_a/single", body=b"x")

    def test_delay_holds_the_answer(self):
        self.script("/23.txt", {"delay_ms": 300, "body": "x"})
        start_time = time.monotonic()
        self.call("GET", "/23.txt")
        self.assertGreaterEqual(time.monotonic() - start_time, 0.29)

    def test_reset_forgets(self):
        self.script("/23.txt", {"body": "x"})
        self.call("GET", "/23.txt")
        self.call("POST", "/__fake/reset")
        self.assertEqual(self.call("GET", "/23.txt")[0], 404)
        _, _, data = self.call("GET", "/__fake/requests")
        self.assertEqual(len(json.loads(data)), 1)  # only the request after the reset


class FakeServiceTlsTest(unittest.TestCase):
    def test_https_with_own_authority(self):
        with tempfile.TemporaryDirectory() as tmp:
            proc, port = start(tmp, tls=True)
            try:
                ctx = ssl.create_default_context(cafile=f"{tmp}/ca.pem")
                conn = http.client.HTTPSConnection("127.0.0.1", port, context=ctx, timeout=5)
                conn.request("GET", "/23.txt")
                self.assertEqual(conn.getresponse().status, 404)
                conn.close()
            finally:
                proc.terminate()
                proc.wait()


if __name__ == "__main__":
    unittest.main()

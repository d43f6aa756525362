#!/usr/bin/python3
"""Pelvane.exe's Authenticode signature: it verifies, its SHA-256 file digest is
the one computed here from the file, a changed byte breaks it, and a time-stamp
from an RFC 3161 service (a local one, started here) countersigns it.

usage: test_signing.py SIGNED_EXE UNSIGNED_EXE SIGN_EXE_SCRIPT
"""
import hashlib
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
from pathlib import Path

import pefile

SIGNED, UNSIGNED, SIGN_EXE = (Path(a) for a in sys.argv[1:4])
TIMEOUT = 60
WIN_CERT_REVISION_2_0, WIN_CERT_TYPE_PKCS_SIGNED_DATA = 0x0200, 0x0002
SIGNED_DATA_OID = bytes.fromhex("06092a864886f70d010702")
INDIRECT_DATA_OID = bytes.fromhex("060a2b0601040182370201 04".replace(" ", ""))
SHA256_DIGEST_INFO = bytes.fromhex("0609608648016503040201 0500 0420".replace(" ", ""))


def run(*command, check=True):
    result = subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT)
    if check and result.returncode != 0:
        raise AssertionError(f"{command[0]} failed ({result.returncode}): {result.stdout}{result.stderr}")
    return result


def layout(data):
    """Offsets of the checksum and the certificate table entry, and where the table is."""
    pe = pefile.PE(data=data, fast_load=True)
    optional = pe.DOS_HEADER.e_lfanew + 4 + 20
    checksum = optional + 64
    entry = optional + 96 + 8 * pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_SECURITY"]
    address, size = struct.unpack_from("<II", data, entry)
    end_of_sections = max(s.PointerToRawData + s.SizeOfRawData for s in pe.sections)
    return checksum, entry, address, size, end_of_sections


def authenticode_sha256(data):
    """The PE image hash: everything but the checksum, the certificate table entry and the table."""
    checksum, entry, address, _, _ = layout(data)
    return hashlib.sha256(data[:checksum] + data[checksum + 4:entry] + data[entry + 8:address]).digest()


def verify(exe, ca_file, tsa_ca_file=None):
    command = ["osslsigncode", "verify", "-in", str(exe), "-CAfile", str(ca_file)]
    if tsa_ca_file:
        command += ["-TSA-CAfile", str(tsa_ca_file)]
    return run(*command, check=False)


def signer_certificates(exe, folder):
    """The certificates the signature carries, as the trust anchor of a test run."""
    signature = folder / "signature.der"
    run("osslsigncode", "extract-signature", "-in", str(exe), "-out", str(signature))
    certificates = folder / "signers.pem"
    run("openssl", "pkcs7", "-inform", "DER", "-in", str(signature), "-print_certs", "-out", str(certificates))
    return certificates


class Signature(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="pelvane-signing-"))
        cls.data = SIGNED.read_bytes()
        cls.certificates = signer_certificates(SIGNED, cls.folder)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def test_verifies_with_a_sha256_digest(self):
        result = verify(SIGNED, self.certificates)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Message digest algorithm  : SHA256", result.stdout)
        self.assertIn("Signature verification: ok", result.stdout)

    def test_sits_after_the_last_section_as_a_revision_2_pkcs7_certificate(self):
        _, _, address, size, end_of_sections = layout(self.data)
        self.assertGreaterEqual(address, end_of_sections)
        self.assertEqual(address % 8, 0)
        self.assertEqual(address + size, len(self.data))
        length, revision, kind = struct.unpack_from("<IHH", self.data, address)
        self.assertLessEqual(length, size)
        self.assertEqual((revision, kind), (WIN_CERT_REVISION_2_0, WIN_CERT_TYPE_PKCS_SIGNED_DATA))
        signature = self.data[address + 8:address + length]
        self.assertIn(SIGNED_DATA_OID, signature[:32])
        self.assertIn(INDIRECT_DATA_OID, signature)

    def test_signed_digest_is_the_sha256_image_hash_computed_here(self):
        _, _, address, _, _ = layout(self.data)
        self.assertIn(SHA256_DIGEST_INFO + authenticode_sha256(self.data), self.data[address:])

    def test_signed_file_is_the_unsigned_one_plus_the_signature(self):
        unsigned = UNSIGNED.read_bytes()
        checksum, entry, address, _, _ = layout(self.data)
        self.assertEqual(layout(unsigned)[2:4], (0, 0), "the unsigned file has no certificate table")
        self.assertGreaterEqual(address, len(unsigned))
        self.assertEqual(self.data[len(unsigned):address], bytes(address - len(unsigned)), "zero padding only")
        self.assertEqual(self.data[:checksum], unsigned[:checksum])
        self.assertEqual(self.data[entry + 8:len(unsigned)], unsigned[entry + 8:])

    def test_a_byte_changed_after_signing_fails_verification(self):
        pe = pefile.PE(data=self.data, fast_load=True)
        sections = {s.Name.rstrip(b"\0").decode(): s for s in pe.sections}
        checksum, _, _, _, _ = layout(self.data)
        places = {
            "code": sections[".text"].PointerToRawData + 0x100,
            "resources": sections[".rsrc"].PointerToRawData + sections[".rsrc"].SizeOfRawData // 2,
            "header": checksum - 64 + 2,   # the linker version in the optional header
        }
        for what, offset in places.items():
            with self.subTest(what=what):
                changed = bytearray(self.data)
                changed[offset] ^= 0x01
                copy = self.folder / f"changed-{what}.exe"
                copy.write_bytes(changed)
                result = verify(copy, self.certificates)
                self.assertNotEqual(result.returncode, 0, result.stdout)
                self.assertNotIn("Signature verification: ok", result.stdout)


class Settings(unittest.TestCase):
    """The build's signing step with a release certificate, as cert + key or PKCS #12."""

    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="pelvane-settings-"))
        cls.cert, cls.key = cls.folder / "release.crt", cls.folder / "release.key"
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-sha256", "-nodes", "-days", "1",
            "-subj", "/CN=Pelvane release test", "-addext", "extendedKeyUsage=codeSigning",
            "-keyout", str(cls.key), "-out", str(cls.cert))
        cls.pkcs12 = cls.folder / "release.p12"
        run("openssl", "pkcs12", "-export", "-inkey", str(cls.key), "-in", str(cls.cert), "-out", str(cls.pkcs12),
            "-passout", "pass:correct horse")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def sign(self, *options, password=None):
        exe = self.folder / "Pelvane.exe"
        shutil.copyfile(UNSIGNED, exe)
        environment = {key: value for key, value in os.environ.items() if key != "PELVANE_SIGN_PASSWORD"}
        if password is not None:
            environment["PELVANE_SIGN_PASSWORD"] = password
        result = subprocess.run([str(SIGN_EXE), str(exe), str(self.folder / "development"), *options],
                                capture_output=True, text=True, timeout=TIMEOUT, env=environment)
        return exe, result

    def test_release_certificate_signs_and_a_wrong_password_leaves_no_executable(self):
        cases = [
            ("cert and key", ["--cert", str(self.cert), "--key", str(self.key)], None, True),
            ("pkcs12", ["--pkcs12", str(self.pkcs12)], "correct horse", True),
            ("pkcs12, wrong password", ["--pkcs12", str(self.pkcs12)], "wrong", False),
            ("pkcs12, no password", ["--pkcs12", str(self.pkcs12)], None, False),
            ("cert without key", ["--cert", str(self.cert)], None, False),
        ]
        for what, options, password, signs in cases:
            with self.subTest(what):
                exe, result = self.sign(*options, password=password)
                self.assertEqual(result.returncode == 0, signs, result.stdout + result.stderr)
                if signs:
                    verified = verify(exe, self.cert)
                    self.assertEqual(verified.returncode, 0, verified.stdout)
                    self.assertIn("Subject: /CN=Pelvane release test", verified.stdout)
                else:
                    self.assertFalse(exe.exists(), "no unsigned Pelvane.exe left behind")
                if password:
                    self.assertNotIn(password, result.stdout + result.stderr)
        self.assertFalse((self.folder / "development").exists(), "a release certificate makes no development one")


class TimeStampAuthority:
    """openssl ts as an RFC 3161 service on 127.0.0.1, for as long as the object is open."""

    def __init__(self, folder):
        self.folder = folder
        self.certificate, self.key = folder / "tsa.crt", folder / "tsa.key"
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-sha256", "-nodes", "-days", "2",
            "-subj", "/CN=Pelvane test time-stamps", "-addext", "extendedKeyUsage=critical,timeStamping",
            "-keyout", str(self.key), "-out", str(self.certificate))
        (folder / "serial").write_text("01\n")
        self.config = folder / "tsa.cnf"
        self.config.write_text(f"""[tsa]
default_tsa = local
[local]
serial = {folder}/serial
signer_cert = {self.certificate}
signer_key = {self.key}
signer_digest = sha256
default_policy = 1.3.6.1.4.1.4146.2.3
digests = sha256, sha1
accuracy = secs:1
ess_cert_id_alg = sha256
""")
        self.requests = 0
        authority = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = authority.folder / "query.tsq"
                query.write_bytes(self.rfile.read(int(self.headers["Content-Length"])))
                reply = authority.folder / "reply.tsr"
                made = subprocess.run(["openssl", "ts", "-reply", "-config", str(authority.config),
                                       "-queryfile", str(query), "-out", str(reply)],
                                      capture_output=True, timeout=TIMEOUT)
                if made.returncode != 0:
                    self.send_error(500)
                    return
                authority.requests += 1
                body = reply.read_bytes()
                self.send_response(200)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *arguments):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.server.timeout = TIMEOUT
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exception):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(TIMEOUT)


class TimeStamp(unittest.TestCase):
    def test_the_build_s_signing_step_adds_a_verifying_rfc3161_countersignature(self):
        with tempfile.TemporaryDirectory(prefix="pelvane-timestamp-") as name:
            folder = Path(name)
            exe = folder / "Pelvane.exe"
            shutil.copyfile(UNSIGNED, exe)
            with TimeStampAuthority(folder) as authority:
                run(str(SIGN_EXE), str(exe), str(folder / "signing"), "--timestamp", authority.url)
                self.assertEqual(authority.requests, 1)
            certificates = signer_certificates(exe, folder)
            result = verify(exe, certificates, authority.certificate)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn("Timestamp Server Signature verification: ok", result.stdout)
            self.assertIn("Signature verification time:", result.stdout, "checked at the time-stamp's time")
            stranger = folder / "stranger.crt"
            run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=someone else",
                "-keyout", str(folder / "stranger.key"), "-out", str(stranger))
            self.assertIn("Timestamp Server Signature verification: failed", verify(exe, certificates, stranger).stdout,
                          "the countersignature is checked against its authority")

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

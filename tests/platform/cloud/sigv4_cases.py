"""Signs a table of S3 requests with botocore's signer and prints the cases and botocore's answers
as JSON, for SigV4SignerTest to compare with our signer."""
import datetime
import json

import botocore.auth
from botocore.auth import S3SigV4Auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials
from botocore.utils import percent_encode, percent_encode_sequence

SIGNING_TIME = datetime.datetime(2024, 1, 5, 9, 30, 0)
botocore.auth.get_current_datetime = lambda: SIGNING_TIME

ACCESS_KEY = "ASIAEXAMPLEKEY123456"
SECRET_KEY = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"
SESSION_TOKEN = "IQoJb3JpZ2luX2VjEXAMPLE//////////wEaCXVzLWVhc3QtMSJHMEUCIQ+token=="
IDENTITY_KEY = "us-east-1:0a1b2c3d-1111-2222-3333-444455556666"

CASES = [
    {"name": "PutWithColonAndSpacesInKey", "method": "PUT", "bucket": "trellune-data",
     "key": IDENTITY_KEY + "/my file (1).plist", "body": "hello world"},
    {"name": "PutPathStyleWithSessionToken", "method": "PUT", "bucket": "trellune-data",
     "key": IDENTITY_KEY + "/pomodoroStorage4", "body": "\u0001\u0002binary-ish", "token": SESSION_TOKEN,
     "endpoint": "http://127.0.0.1:9000"},
    {"name": "GetIfModifiedSinceWithSessionToken", "method": "GET", "bucket": "trellune-data",
     "key": IDENTITY_KEY + "/pomodoroStorage4", "token": SESSION_TOKEN,
     "headers": [["If-Modified-Since", "Fri, 05 Jan 2024 09:29:59 GMT"]]},
    {"name": "HeadNonAsciiAndReservedKey", "method": "HEAD", "bucket": "trellune-data",
     "key": IDENTITY_KEY + "/Ünïcode ~a+b=c&d.txt", "region": "eu-central-1"},
    {"name": "DeleteOnDefaultPort", "method": "DELETE", "bucket": "trellune-data",
     "key": IDENTITY_KEY + "/old", "endpoint": "https://objects.example.test:443", "token": SESSION_TOKEN},
    {"name": "ListFirstPage", "method": "GET", "bucket": "trellune-data", "prefix": IDENTITY_KEY + "/",
     "delimiter": "/"},
    {"name": "ListWithContinuationToken", "method": "GET", "bucket": "trellune-data",
     "prefix": IDENTITY_KEY + "/", "delimiter": "/", "continuation": "1Nx/+a b==", "token": SESSION_TOKEN,
     "endpoint": "http://127.0.0.1:9000"},
]


def url_of(case):
    endpoint = case.get("endpoint", "")
    region = case.get("region", "us-east-1")
    if endpoint:
        base = f"{endpoint}/{percent_encode(case['bucket'])}/"
    else:
        base = f"https://{case['bucket']}.s3.{region}.amazonaws.com/"
    if "key" in case:
        return base + percent_encode(case["key"], safe="/~")
    query = []
    if "continuation" in case:
        query.append(("continuation-token", case["continuation"]))
    query += [("delimiter", case["delimiter"]), ("list-type", "2"), ("prefix", case["prefix"])]
    return base + "?" + percent_encode_sequence(query)


class CapturingSigner(S3SigV4Auth):
    def canonical_request(self, request):
        self.captured = super().canonical_request(request)
        return self.captured


def sign(case):
    request = AWSRequest(method=case["method"], url=url_of(case), headers=dict(case.get("headers", [])),
                         data=case.get("body", "").encode("utf-8"))
    signer = CapturingSigner(Credentials(ACCESS_KEY, SECRET_KEY, case.get("token")), "s3",
                             case.get("region", "us-east-1"))
    signer.add_auth(request)
    return dict(case, url=request.url, canonicalRequest=signer.captured,
                authorization=request.headers["Authorization"])


print(json.dumps({"accessKey": ACCESS_KEY, "secretKey": SECRET_KEY,
                  "time": SIGNING_TIME.replace(tzinfo=datetime.timezone.utc).timestamp(),
                  "cases": [sign(case) for case in CASES]}, ensure_ascii=False))

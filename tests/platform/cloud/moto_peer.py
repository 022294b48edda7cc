"""Runs moto's S3 and identity services on 127.0.0.1 at a free port for the cloud tests.

Usage: moto_peer.py BUCKET...  Creates the buckets, prints the port on one line once the server
answers, and runs until its standard input closes (so it never outlives the test that started it).
"""
import logging
import sys

import boto3
from moto.server import ThreadedMotoServer

logging.getLogger("werkzeug").setLevel(logging.ERROR)

server = ThreadedMotoServer("127.0.0.1", 0, verbose=False)
server.start()
port = server.get_host_and_port()[1]
s3 = boto3.client("s3", endpoint_url=f"http://127.0.0.1:{port}", region_name="us-east-1",
                  aws_access_key_id="test", aws_secret_access_key="test")
for bucket in sys.argv[1:]:
    s3.create_bucket(Bucket=bucket)
print(port, flush=True)
sys.stdin.read()
server.stop()

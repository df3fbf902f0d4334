#!/usr/bin/env python3
"""Python clients against the stub service (loopback only).

requests URL USER PASSWORD: two POSTs on one requests.Session with
HTTPDigestAuth; prints the two status codes and the last body.
challenge URL: one http.client POST without login; prints the status and
each WWW-authenticate value on its own line.
"""
import http.client
import sys
import urllib.parse


def run_requests(url, user, password):
    import requests
    from requests.auth import HTTPDigestAuth

    with requests.Session() as session:
        session.auth = HTTPDigestAuth(user, password)
        first = session.post(url, data=b"{}", timeout=10)
        second = session.post(url, data=b"{\"a\":1}", timeout=10)
        print(first.status_code, second.status_code)
        print(second.text)


def run_challenge(url):
    parts = urllib.parse.urlsplit(url)
    conn = http.client.HTTPConnection(parts.hostname, parts.port, timeout=10)
    conn.request("POST", parts.path, body=b"{}")
    response = conn.getresponse()
    response.read()
    print(response.status, response.reason)
    for name, value in response.getheaders():
        if name.lower() == "www-authenticate":
            print(value)
    conn.close()


if __name__ == "__main__":
    if sys.argv[1] == "requests":
        run_requests(*sys.argv[2:5])
    elif sys.argv[1] == "challenge":
        run_challenge(sys.argv[2])
    else:
        sys.exit(2)

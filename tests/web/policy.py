"""The page's content security policy names its one module script by the
SHA-256 of its text. A copy of the page with that script edited runs only
once its policy names the edited script: rehashed() does that."""
import base64
import hashlib
import re


def script_hash(html):
    """How the policy names the module script of `html`: 'sha256-' and the
    base64 of the SHA-256 of its text."""
    text = re.search(r'<script type="module">(.*?)</script>', html, re.S).group(1)
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def rehashed(built, edited):
    """`edited`, an edit of the page `built`, with its policy naming its own
    script in place of the built one."""
    return edited.replace(script_hash(built), script_hash(edited))

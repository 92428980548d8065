#!/usr/bin/env python3
"""A guest's phone and the operator's remote, in headless Chromium, against the hall's server.

    hall_browser.py URL [--good ID NAME] [--wrong ID NAME] [--other ID NAME]
                        [--hidden TEXT]... [--pin PIN [--taps N]] [--screenshots DIR]

--good   checks a person in and expects "签到成功：ID NAME", then again and expects
         "已经签到（…）：ID NAME";
--wrong  expects "没有找到，请核对工号和姓名";
--other  a second person from the same phone: expects a refusal, never "签到成功";
--hidden a text of the roster that no page may show (the rest of a person's line);
--pin    pairs /remote with the PIN and taps the button N times (default 1), each time waiting
         for the page to show the next press changed.
Every step prints one line "STEP name: text" with what the page showed; the exit code is 0 when
every expectation held. Only the given URL's host is reached: every other host name fails.
"""
import argparse
import sys
import time
from urllib.parse import urlsplit

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

TIMEOUT = 20


def browser(host):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in [
        "--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
        "--no-first-run", "--no-default-browser-check", "--no-proxy-server",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--disable-default-apps", "--disable-extensions", "--disable-domain-reliability",
        "--disable-client-side-phishing-detection", "--metrics-recording-only",
        "--disable-features=Translate,OptimizationHints,MediaRouter,AutofillServerCommunication",
        # Nothing but the server under test: every other name resolves to nowhere.
        "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE %s" % host,
        "--window-size=412,915",
    ]:
        options.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Failed(Exception):
    pass


SHOTS = None


def step(name, text, driver=None):
    print("STEP %s: %s" % (name, text), flush=True)
    if SHOTS and driver is not None:
        driver.save_screenshot("%s/%s.png" % (SHOTS, name.replace(" ", "-")))


def check_in(driver, url, person_id, name):
    driver.get(url)
    id_field = driver.find_element(By.ID, "id")
    name_field = driver.find_element(By.ID, "name")
    id_field.clear()
    id_field.send_keys(person_id)
    name_field.clear()
    name_field.send_keys(name)
    driver.find_element(By.ID, "submit").click()
    answer = WebDriverWait(driver, TIMEOUT).until(lambda d: d.find_elements(By.ID, "answer"))[0]
    return answer.text, answer.get_attribute("class")


def expect(condition, what):
    if not condition:
        raise Failed(what)


HIDDEN = []


def shows_nothing_hidden(driver, name):
    text = driver.find_element(By.TAG_NAME, "body").text
    for hidden in HIDDEN:
        expect(hidden not in text and hidden not in driver.page_source,
               "the %s page shows nothing of the line but the 工号 and the name" % name)


def pages(driver, url, args):
    driver.get(url)
    body = driver.find_element(By.TAG_NAME, "body").text
    expect("工号" in body and "姓名" in body, "the check-in page asks for 工号 and 姓名")
    expect(not driver.find_elements(By.TAG_NAME, "datalist")
           and not driver.find_elements(By.TAG_NAME, "select"), "the page lists no names")
    step("page", "ok", driver)

    if args.good:
        person = " ".join(args.good)
        text, _ = check_in(driver, url, *args.good)
        step("good", text, driver)
        expect(text == "签到成功：" + person, "a known person is checked in")
        shows_nothing_hidden(driver, "success")
        text, _ = check_in(driver, url, *args.good)
        step("again", text, driver)
        expect(text.startswith("已经签到（") and text.endswith("）：" + person),
               "a second check-in is refused")
        shows_nothing_hidden(driver, "already")
    if args.wrong:
        text, _ = check_in(driver, url, *args.wrong)
        step("wrong", text, driver)
        expect(text == "没有找到，请核对工号和姓名", "a wrong name is not found")
    if args.other:
        # A family on one phone: every person but the last is checked in; the last is one more
        # than a phone may check in.
        people = list(zip(args.other[0::2], args.other[1::2]))
        for person in people[:-1]:
            text, _ = check_in(driver, url, *person)
            step("family", text, driver)
            expect(text.startswith("签到成功"), "a phone checks in a family")
        text, kind = check_in(driver, url, *people[-1])
        step("other", text, driver)
        expect("bad" in kind and not text.startswith("签到成功"), "a phone checks in a few at most")

    if args.pin:
        remote = url.rstrip("/") + "/remote"
        driver.get(remote)
        driver.find_element(By.ID, "pin").send_keys(args.pin)
        driver.find_element(By.ID, "pair").click()
        press = driver.find_element(By.ID, "press")
        WebDriverWait(driver, TIMEOUT).until(lambda d: press.is_displayed() and press.is_enabled())
        step("paired", driver.find_element(By.ID, "status").text, driver)
        for tap in range(args.taps):
            before = press.text
            press.click()
            WebDriverWait(driver, TIMEOUT).until(
                lambda d: press.text != before and press.is_enabled())
            step("tap %d" % (tap + 1), "%s -> %s (%s)" % (
                before, press.text, driver.find_element(By.ID, "status").text), driver)
            # The presenter's rule wants half a second between a start and a stop.
            time.sleep(0.6)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("url")
    parser.add_argument("--good", nargs=2)
    parser.add_argument("--wrong", nargs=2)
    parser.add_argument("--other", nargs="+")
    parser.add_argument("--hidden", action="append", default=[])
    parser.add_argument("--pin")
    parser.add_argument("--taps", type=int, default=1)
    parser.add_argument("--screenshots")
    args = parser.parse_args()
    global SHOTS
    SHOTS = args.screenshots
    HIDDEN.extend(args.hidden)
    url = args.url if args.url.endswith("/") else args.url + "/"

    driver = browser(urlsplit(url).hostname)
    try:
        pages(driver, url, args)
    except Failed as failure:
        print("FAILED: %s" % failure, flush=True)
        return 1
    except Exception as error:  # a timeout, a missing element: say what the page showed
        print("FAILED: %r; the page: %s" % (error, driver.page_source[:2000]), flush=True)
        return 1
    finally:
        driver.quit()
    print("PASSED", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

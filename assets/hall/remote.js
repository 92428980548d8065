// The operator's remote. Plain ES3-style script: the phones' in-app browsers can be old.
(function () {
    var seq = 0;
    var paired = false;
    var polling = null;
    // The pairing's token goes with every press: a form on another page has the cookie, never
    // this. Kept for this tab alone, so that a reload still presses.
    var token = '';
    try { token = window.sessionStorage.getItem('lumora_remote_token') || ''; } catch (e) { token = ''; }

    function keepToken(value) {
        token = value || '';
        try { window.sessionStorage.setItem('lumora_remote_token', token); } catch (e) { /* kept in memory */ }
    }

    function byId(id) { return document.getElementById(id); }

    function show(text) { byId('message').innerHTML = ''; byId('message').appendChild(document.createTextNode(text || '')); }

    function send(method, url, body, done) {
        var xhr = new XMLHttpRequest();
        xhr.open(method, url, true);
        xhr.timeout = 4000;
        if (body !== null) {
            xhr.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded');
        }
        xhr.onreadystatechange = function () {
            if (xhr.readyState !== 4) { return; }
            var answer = null;
            try { answer = JSON.parse(xhr.responseText); } catch (e) { answer = null; }
            done(xhr.status, answer);
        };
        xhr.send(body);
    }

    function showPairing(text) {
        paired = false;
        byId('pairing').className = '';
        byId('remote').className = 'hidden';
        show(text);
    }

    function showState(state) {
        var button = byId('press');
        byId('status').innerHTML = '';
        byId('status').appendChild(document.createTextNode(state.rolling ? '已连接 · 正在滚动' : '已连接'));
        button.innerHTML = '';
        button.appendChild(document.createTextNode(state.nextPress ? state.nextPress : '现在没有可做的操作'));
        button.disabled = !state.pressable;
        button.className = state.rolling ? 'rolling' : '';
        if (state.seq > seq) { seq = state.seq; }
    }

    function poll() {
        send('GET', '/remote/state', null, function (status, answer) {
            if (status === 200 && answer) {
                if (polling === null) { polling = setInterval(poll, 500); }
                if (!paired) {
                    paired = true;
                    byId('pairing').className = 'hidden';
                    byId('remote').className = '';
                    show('');
                }
                showState(answer);
            } else if (status === 403) {
                if (polling !== null) { clearInterval(polling); polling = null; }
                if (paired) {
                    showPairing(answer && answer.message ? answer.message : '遥控已断开，请重新输入 PIN。');
                }
            } else if (status === 0) {
                if (paired) { show('连不上会场的电脑，请检查手机的无线网络。'); }
            }
        });
    }

    byId('pair').onclick = function () {
        var pin = byId('pin').value.replace(/\s/g, '');
        send('POST', '/remote/pair', 'pin=' + encodeURIComponent(pin) + '&clock=' + new Date().getTime(), function (status, answer) {
            if (status === 200) {
                seq = 0;
                keepToken(answer && answer.token);
                byId('pin').value = '';
                poll();
            } else {
                show(answer && answer.message ? answer.message : '连不上会场的电脑，请检查手机的无线网络。');
            }
        });
    };

    byId('press').onclick = function () {
        seq = seq + 1;
        send('POST', '/remote/press', 'seq=' + seq + '&clock=' + new Date().getTime() + '&token=' + encodeURIComponent(token), function (status, answer) {
            if (status === 403) {
                showPairing(answer && answer.message ? answer.message : '遥控已断开，请重新输入 PIN。');
            } else if (answer && answer.message) {
                show(answer.message);
            } else {
                show('');
            }
            poll();
        });
    };

    // Still paired from before (the page was reloaded)?
    poll();
})();

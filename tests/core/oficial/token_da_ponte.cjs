// Preloaded into the conformance suite (NODE_OPTIONS=--require): its client
// has no option for request headers, and the bridge answers nothing without
// the turn's bearer token. The token is read from the file named by
// ZEREZI_ARQUIVO_DO_TOKEN, never from a command line.
'use strict';
const fs = require('fs');

const token = fs.readFileSync(process.env.ZEREZI_ARQUIVO_DO_TOKEN, 'utf8').trim();
const fetchOriginal = globalThis.fetch;
globalThis.fetch = (entrada, opcoes = {}) => {
  const cabecalhos = new Headers(opcoes.headers ?? (entrada instanceof Request ? entrada.headers : undefined));
  cabecalhos.set('Authorization', `Bearer ${token}`);
  return fetchOriginal(entrada, { ...opcoes, headers: cabecalhos });
};

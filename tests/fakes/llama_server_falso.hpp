#pragma once

// The stand-in local inference server: where it is built, and its script.
// Link zerezi_fakes_llama to use this.

#include <fstream>
#include <stdexcept>
#include <string>

namespace fakes {

inline std::string caminhoDoLlamaServer() { return ZEREZI_LLAMA_SERVER_FALSO; }

// Writes the script the stand-in reads at start (<model>.roteiro.json):
// carga_ms, falha, codigo_saida, parar_apos_ms, ignorar_term, resposta,
// atraso_token_ms, tokens_por_segundo, buffers, gravar_ambiente, gravar_pedidos.
inline void escreverRoteiroDoLlama(const std::string& caminhoDoModelo, const std::string& json) {
  const std::string caminho = caminhoDoModelo + ".roteiro.json";
  std::ofstream f(caminho, std::ios::trunc);
  f << json;
  f.close();
  if (!f) throw std::runtime_error("could not write " + caminho);
}

} // namespace fakes

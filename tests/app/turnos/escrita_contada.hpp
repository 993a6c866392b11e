#pragma once
// The file-writing tool's body, replaced by one whose writes can be counted:
// each run appends the call's content to the file it names. Given a mark, it
// then writes the mark and never returns, so that a process can be killed
// in the middle of the call.
#include <chrono>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"

namespace teste {

inline constexpr const char* kFerramentaDeEscrita = "escrever_arquivo";

inline base::Tarefa<zerezi::RespostaFerramenta> escreverContando(zerezi::PedidoFerramenta pedido, std::string marca) {
  const auto& args = pedido.argumentos.json();
  std::ofstream(args.value("caminho", ""), std::ios::app) << args.value("conteudo", "");
  if (!marca.empty()) {
    std::ofstream(marca) << "ok\n";
    co_await base::esperar(std::chrono::hours(1));
  }
  zerezi::RespostaFerramenta r;
  r.id = pedido.id;
  r.nome = pedido.nome;
  r.ok = true;
  r.texto = "arquivo gravado";
  r.rotulo = "Gravou o arquivo";
  co_return r;
}

inline void registrarEscritaContada(std::string marca = "") {
  zerezi::registrarCorpoDoCatalogo(kFerramentaDeEscrita,
                                   [marca = std::move(marca)](zerezi::PedidoFerramenta p, zerezi::ChamadaDeFerramenta) {
                                     return escreverContando(std::move(p), marca);
                                   });
}

} // namespace teste

#include "app/janela/area_de_transferencia.hpp"

#include "app/janela/canal_do_plugin.hpp"

namespace zerezi {

namespace {

CanalDoPlugin& plugin() {
  static CanalDoPlugin p("area_de_transferencia");
  return p;
}

base::Tarefa<motor::Valor> pedir(std::string metodo) {
  motor::CanalDeMetodo* canal = plugin().canal();
  if (!canal) throw ErroDaAreaDeTransferencia("área de transferência indisponível");
  auto espera = canal->chamar(std::move(metodo), motor::Valor{});
  motor::Resposta r = co_await espera;
  if (!r.ok()) throw ErroDaAreaDeTransferencia(r.mensagem.empty() ? "área de transferência indisponível" : r.mensagem);
  co_return std::move(r.valor);
}

} // namespace

AreaDeTransferencia& AreaDeTransferencia::instance() {
  static AreaDeTransferencia a;
  return a;
}

void AreaDeTransferencia::usarMensageiro(const motor::Mensageiro& m) { plugin().usarMensageiro(m); }

base::Tarefa<std::vector<std::string>> AreaDeTransferencia::arquivos() {
  motor::Valor v = co_await pedir("arquivos");
  std::vector<std::string> r;
  if (v.eLista())
    for (const auto& c : v.lista())
      if (c.eTexto() && !c.texto().empty()) r.push_back(c.texto());
  co_return r;
}

base::Tarefa<std::vector<std::uint8_t>> AreaDeTransferencia::imagemPng() {
  motor::Valor v = co_await pedir("imagem");
  if (!v.eBytes()) co_return std::vector<std::uint8_t>{};
  co_return std::move(v.bytes());
}

base::Tarefa<std::optional<std::string>> AreaDeTransferencia::texto() {
  motor::Valor v = co_await pedir("texto");
  if (!v.eTexto()) co_return std::nullopt;
  co_return v.texto();
}

} // namespace zerezi

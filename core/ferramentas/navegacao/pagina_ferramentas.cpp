#include "core/ferramentas/navegacao/pagina_ferramentas.hpp"

#include <glib.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/ferramentas/navegacao/pagina_abertura.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/ferramentas/navegacao/pagina_leitura.hpp"

namespace zerezi {
namespace {


std::string paginaHost(const std::string& url) {
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  const char* h = u ? g_uri_get_host(u) : nullptr;
  std::string host = h && *h ? h : url;
  if (u) g_uri_unref(u);
  return host;
}


base::Tarefa<RespostaFerramenta> lerPagina(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string url = base::aparar(ferramentas::textoDoArgumento(pedido.argumentos.json(), "url"));
  if (auto recusa = CercaDePagina::recusa(url))
    co_return Acao::falha(pedido.nome, "Endereço recusado", *recusa, url).paraOModelo(pedido.id);
  auto permissao = ferramentas::autorizar(Capacidade::navegador, "ler a página " + url);
  co_await std::move(permissao);
  auto leitura = ferramentas::_lerPagina(url, chamada.cancelamento);
  std::optional<std::string> texto = co_await std::move(leitura);
  if (chamada.conferir) chamada.conferir();
  const bool lida = texto.has_value();
  co_return Acao::com(pedido.nome, lida, "Leu " + paginaHost(url),
                            lida ? std::move(*texto) : std::string("Não consegui abrir esse endereço."), url)
      .paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> agirNoNavegador(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string acao = base::aparar(ferramentas::textoDoArgumento(args, "acao"));
  if (acao.empty()) throw std::invalid_argument("Informe a ação.");
  auto permissao = ferramentas::autorizar(Capacidade::navegador, "agir no navegador: " + acao);
  co_await std::move(permissao);
  const auto agir = Ferramentas::instance().agirNoNavegador;
  if (!agir)
    co_return Acao::com(pedido.nome, false, "Navegador não conectado",
                              "Conecte a extensão Zerezi no Chrome, Edge ou Safari.", acao)
        .paraOModelo(pedido.id);
  nlohmann::json copia = args.is_object() ? nlohmann::json::parse(args.dump()) : nlohmann::json::object();
  std::string detalhe = acao;
  std::string caminhoLocal;
  if (acao == "open_url") {
    const Ferramenta* ferramenta = ferramentaPor(pedido.nome);
    auto preparo =
        _prepararAberturaNoNavegador(*ferramenta, ferramentas::textoDoArgumento(args, "url"), chamada.projeto);
    AberturaPreparada aberta = co_await std::move(preparo);
    if (aberta.falha) co_return aberta.falha->paraOModelo(pedido.id);
    copia["url"] = aberta.url;
    caminhoLocal = aberta.caminhoLocal;
    detalhe = caminhoLocal.empty() ? aberta.url : caminhoLocal;
  }
  auto acaoNoNavegador = agir(acao, std::move(copia));
  std::string resposta = co_await std::move(acaoNoNavegador);
  if (chamada.conferir) chamada.conferir();
  const bool funcionou = !resposta.starts_with("Não foi possível");
  std::string rotulo = !funcionou ? "Falhou no navegador"
                       : caminhoLocal.empty() ? "Agiu no navegador"
                                              : "Abriu " + ferramentas::_base(caminhoLocal) + " no navegador";
  if (funcionou && !caminhoLocal.empty())
    resposta = "Aberto no navegador conectado por um endereço local do Zerezi (sem file://): " + caminhoLocal;
  co_return Acao::com(pedido.nome, funcionou, std::move(rotulo), std::move(resposta), detalhe)
      .paraOModelo(pedido.id);
}


} // namespace

void registrarFerramentasDePagina() {
  registrarCorpoDoCatalogo("ler_pagina", lerPagina);
  registrarCorpoDoCatalogo("agir_no_navegador", agirNoNavegador);
}

} // namespace zerezi

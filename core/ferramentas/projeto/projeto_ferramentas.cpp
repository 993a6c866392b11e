// baixar_arquivo, criar_pasta, copiar_arquivo, mover_arquivo and
// memoria_do_projeto. Every file change goes through the project's file
// operations for the AI (the files gate, the fence, the write approval), and
// the writes keep their before state in the turn vault like the other file
// tools.
#include "core/ferramentas/projeto/projeto_ferramentas.hpp"

#include <glib.h>
#include <libsoup/soup.h>

#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/diferencas/diff_de_linhas.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/ferramentas/navegacao/pagina_cerca.hpp"
#include "core/ferramentas/navegacao/pagina_leitura.hpp"
#include "core/inteligencia/inteligencia_projeto.hpp"
#include "core/projetos/formato_texto.hpp"
#include "core/projetos/projetos.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

void registrarConsultaAoBanco();

namespace {

using namespace std::chrono_literals;

constexpr auto kPrazoDaConexao = 20s;
constexpr auto kPrazoDoCabecalho = 180s;
constexpr int kMaximoDeRedirecoes = 5;
constexpr const char* kMemoria = "ZEREZI.md";

// One client per hop, its connections dropped with it; the socket goes only
// to the address the fence tested, never through a proxy.
class SessaoDoDownload {
public:
  explicit SessaoDoDownload(GSocketConnectable* destino) {
    const std::string agente = ferramentas::agenteDaLeitura();
    sessao_ = SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "remote-connectable", destino, "proxy-resolver", nullptr,
                                        "timeout", static_cast<guint>(kPrazoDaConexao.count()), "user-agent",
                                        agente.c_str(), nullptr));
  }
  ~SessaoDoDownload() {
    soup_session_abort(sessao_);
    g_object_unref(sessao_);
  }
  SessaoDoDownload(const SessaoDoDownload&) = delete;
  SessaoDoDownload& operator=(const SessaoDoDownload&) = delete;
  SoupSession* get() const { return sessao_; }

private:
  SoupSession* sessao_;
};

bool httpOuHttps(const std::string& url) {
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return false;
  const char* esquema = g_uri_get_scheme(u);
  const std::string e = esquema ? base::minusculasAscii(esquema) : "";
  g_uri_unref(u);
  return e == "http" || e == "https";
}

std::optional<std::string> destinoDaRedirecao(const std::string& base, const std::string& location) {
  GError* erro = nullptr;
  gchar* r = g_uri_resolve_relative(base.c_str(), location.c_str(), G_URI_FLAGS_NONE, &erro);
  if (!r) {
    g_clear_error(&erro);
    return std::nullopt;
  }
  std::string s(r);
  g_free(r);
  return s;
}

std::string textoDaRecusa(const std::string& codigo) {
  if (codigo == "page_private_address") return "esse endereço leva à rede interna deste aparelho; não baixo de lá.";
  return "não baixo desse endereço.";
}

// "12.3": KiB with one decimal, whatever the locale's decimal sign.
std::string emKb(std::size_t bytes) {
  const std::size_t decimos = (bytes * 10 + 512) / 1024;
  return std::to_string(decimos / 10) + "." + std::to_string(decimos % 10);
}

std::vector<std::uint8_t> paraBytes(const std::string& s) { return {s.begin(), s.end()}; }

// The project's step before a write: the before state goes into the turn
// vault, or nothing is written.
AntesDeGravar guardarAntes(const ChamadaDeFerramenta& chamada, std::string resolvido) {
  auto guardar = chamada.guardarAntes;
  return [guardar, resolvido](bool existia, std::vector<std::uint8_t> bytes) -> base::Tarefa<void> {
    if (!guardar) co_return;
    co_await guardar(resolvido, existia, std::string(bytes.begin(), bytes.end()));
  };
}

base::Tarefa<void> guardarDepois(const ChamadaDeFerramenta& chamada, const std::string& resolvido,
                                 const std::string& bytes) {
  if (chamada.guardarDepois) co_await chamada.guardarDepois(resolvido, bytes);
  if (chamada.conferir) chamada.conferir();
}

void invalidar(const ChamadaDeFerramenta& chamada, const std::string& resolvido) {
  InteligenciaProjeto::instance().invalidar(Projetos::instance().resolverProjeto(chamada.projeto), resolvido);
}

std::optional<Projeto> projetoDaFerramenta(const ChamadaDeFerramenta& chamada) {
  auto alvo = Projetos::instance().resolverProjeto(chamada.projeto);
  if (!alvo) throw std::invalid_argument("Abra um projeto antes.");
  return alvo;
}

std::string textoAntigo(const std::vector<std::uint8_t>& bytes) {
  try {
    return formato_texto::decodificarTextoComBom(bytes);
  } catch (const formato_texto::TextoInvalido&) {
    return std::string(bytes.begin(), bytes.end());
  }
}

base::Tarefa<RespostaFerramenta> baixarArquivo(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string url = base::aparar(ferramentas::textoDoArgumento(args, "url"));
  const std::string caminho = base::aparar(ferramentas::textoDoArgumento(args, "caminho"));
  const std::string& nome = pedido.nome;
  if (!httpOuHttps(url))
    co_return Acao::falha(nome, "Endereço inválido", "ERRO: só baixo de http:// ou https://.", url)
        .paraOModelo(pedido.id);
  if (caminho.empty())
    co_return Acao::falha(nome, "Sem destino", "ERRO: diga onde gravar (caminho no projeto).", url)
        .paraOModelo(pedido.id);
  // The page fence of ler_pagina: no internal names, no IP literals, no
  // private addresses behind a public name.
  if (auto recusa = CercaDePagina::recusa(url))
    co_return Acao::falha(nome, "Endereço recusado", "ERRO: " + *recusa, url).paraOModelo(pedido.id);
  auto permissao = ferramentas::autorizar(Capacidade::redeExterna, "baixar " + url + " para " + caminho);
  co_await std::move(permissao);

  auto busca = ferramentas::_baixar(url, chamada.cancelamento);
  ferramentas::Baixado baixado = co_await std::move(busca);
  if (chamada.conferir) chamada.conferir();
  if (!baixado.recusa.empty())
    co_return Acao::falha(nome, "Endereço recusado", "ERRO: " + baixado.recusa, url).paraOModelo(pedido.id);
  if (!baixado.erro.empty())
    co_return Acao::falha(nome, "Não baixou", "ERRO: " + baixado.erro, url).paraOModelo(pedido.id);
  if (baixado.grandeDemais)
    co_return Acao::falha(nome, "Arquivo grande demais", "ERRO: passou de 25 MB. Baixe à mão se for mesmo isso.", url)
        .paraOModelo(pedido.id);
  if (baixado.status >= 400)
    co_return Acao::falha(nome, "Não baixou", "ERRO: o servidor respondeu " + std::to_string(baixado.status) + ".",
                          url)
        .paraOModelo(pedido.id);

  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  OpcoesDeGravarBytes o;
  o.porIA = true;
  o.antesDeGravar = guardarAntes(chamada, resolvido);
  auto gravar = p.gravarBytes(caminho, paraBytes(baixado.bytes), chamada.projeto, std::move(o));
  co_await std::move(gravar);
  invalidar(chamada, resolvido);
  co_await guardarDepois(chamada, resolvido, baixado.bytes);
  std::string texto = "Baixado de " + url + " para " + resolvido + " (" + emKb(baixado.bytes.size()) + " KB";
  if (!baixado.tipo.empty()) texto += ", " + baixado.tipo;
  texto += ")";
  co_return Acao::com(nome, true, "Baixado " + ferramentas::_base(resolvido), std::move(texto), resolvido)
      .paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> criarPasta(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string caminho = ferramentas::textoDoArgumento(pedido.argumentos.json(), "caminho");
  const auto projeto = projetoDaFerramenta(chamada);
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, projeto, true);
  auto ligar = ferramentas::_ligacoesDoProjeto(chamada.conversaId, projeto);
  const Ligacoes ligacoes = co_await std::move(ligar);
  auto criar = p.criarPasta(ferramentas::_pai(resolvido), ferramentas::_base(resolvido), projeto,
                            {.porIA = true, .ligacoes = ligacoes});
  const ItemArquivo pasta = co_await std::move(criar);
  if (chamada.conferir) chamada.conferir();
  co_return Acao::com(pedido.nome, true, "Criou pasta " + ferramentas::_base(caminho), "Pasta criada: " + pasta.caminho,
                      pasta.caminho)
      .paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> copiarArquivo(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string origem = ferramentas::textoDoArgumento(args, "origem");
  const std::string destino = ferramentas::textoDoArgumento(args, "destino");
  const auto projeto = projetoDaFerramenta(chamada);
  auto& p = Projetos::instance();
  constexpr const char* kOcupado = "Já existe algo no destino.";
  auto ocupado = p.existe(destino, projeto, {.porIA = true});
  if (co_await std::move(ocupado)) throw std::invalid_argument(kOcupado);
  const std::string deOnde = p.resolver(origem, projeto, true);
  const std::string paraOnde = p.resolver(destino, projeto, true);
  auto leitura = p.lerBytes(origem, projeto, {.porIA = true});
  const std::vector<std::uint8_t> bytes = co_await std::move(leitura);
  OpcoesDeGravarBytes o;
  o.porIA = true;
  // Something that appeared at the destination meanwhile is not overwritten.
  o.antesDeGravar = [antes = guardarAntes(chamada, paraOnde)](bool existia,
                                                              std::vector<std::uint8_t> velhos) -> base::Tarefa<void> {
    if (existia) throw std::invalid_argument(kOcupado);
    co_await antes(existia, std::move(velhos));
  };
  auto gravar = p.gravarBytes(destino, bytes, projeto, std::move(o));
  co_await std::move(gravar);
  invalidar(chamada, paraOnde);
  co_await guardarDepois(chamada, paraOnde, std::string(bytes.begin(), bytes.end()));
  co_return Acao::com(pedido.nome, true, "Copiou " + ferramentas::_base(origem),
                      "Copiado: " + paraOnde + " (" + std::to_string(bytes.size()) + " bytes)",
                      deOnde + " → " + paraOnde)
      .paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> moverArquivo(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string origem = ferramentas::textoDoArgumento(args, "origem");
  const std::string destino = ferramentas::textoDoArgumento(args, "destino");
  const auto projeto = projetoDaFerramenta(chamada);
  auto& p = Projetos::instance();
  const std::string deOnde = p.resolver(origem, projeto, true);
  auto ligar = ferramentas::_ligacoesDoProjeto(chamada.conversaId, projeto);
  const Ligacoes ligacoes = co_await std::move(ligar);
  bool pasta = false;
  try {
    auto lista = p.listar(origem, projeto, {.porIA = true, .ligacoes = ligacoes});
    co_await std::move(lista);
    pasta = true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    pasta = false;
  }
  ItemArquivo item{.nome = ferramentas::_base(origem), .caminho = deOnde, .pasta = pasta, .tamanho = 0};
  auto mover = p.mover(item, p.resolver(destino, projeto, true), projeto, {.porIA = true, .ligacoes = ligacoes});
  const ItemArquivo novo = co_await std::move(mover);
  invalidar(chamada, deOnde);
  invalidar(chamada, novo.caminho);
  if (chamada.conferir) chamada.conferir();
  const std::string caminhos = deOnde + " → " + novo.caminho;
  co_return Acao::com(pedido.nome, true, "Moveu " + ferramentas::_base(origem), "Movido: " + caminhos, caminhos)
      .paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> memoriaDoProjeto(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  std::string acao = base::aparar(ferramentas::textoDoArgumento(args, "acao"));
  if (acao.empty()) acao = "ler";
  const std::string texto = base::aparar(ferramentas::textoDoArgumento(args, "texto"));
  const auto projeto = projetoDaFerramenta(chamada);
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(kMemoria, projeto, true);

  auto pergunta = p.existe(kMemoria, projeto, {.porIA = true});
  const bool existe = co_await std::move(pergunta);
  std::string atual;
  if (existe) {
    auto leitura = p.lerBytes(kMemoria, projeto, {.porIA = true});
    atual = textoAntigo(co_await std::move(leitura));
  }
  if (acao == "ler") {
    if (!existe)
      co_return Acao::com(pedido.nome, true, "Projeto sem memória",
                          "Este projeto ainda não tem ZEREZI.md. Use \"acrescentar\" para começar um.", kMemoria)
          .paraOModelo(pedido.id);
    std::string mostrado = atual;
    if (mostrado.starts_with("\xEF\xBB\xBF")) mostrado.erase(0, 3);
    co_return Acao::com(pedido.nome, true, "Leu a memória do projeto", std::move(mostrado), kMemoria)
        .paraOModelo(pedido.id);
  }
  if (texto.empty()) throw std::invalid_argument("Diga o que gravar em \"texto\".");

  std::string novo;
  if (acao == "escrever" || base::aparar(atual).empty()) {
    novo = texto + "\n";
  } else {
    std::string corpo = atual;
    while (!corpo.empty() && g_ascii_isspace(corpo.back())) corpo.pop_back();
    novo = corpo + "\n\n" + texto + "\n";
  }
  auto preparado = std::make_shared<std::string>(novo);
  OpcoesDeGravarTexto o;
  o.adaptarFormato = true;
  o.porIA = true;
  o.aoPrepararTexto = [preparado](const std::string& t) { *preparado = t; };
  o.antesDeGravar = guardarAntes(chamada, resolvido);
  auto gravar = p.gravar(kMemoria, novo, projeto, std::move(o));
  co_await std::move(gravar);
  co_await guardarDepois(chamada, resolvido, *preparado);
  Acao a = Acao::com(pedido.nome, true,
                     acao == "escrever" ? "Reescreveu a memória do projeto" : "Guardou na memória do projeto",
                     "ZEREZI.md atualizado. Isto volta em toda conversa nova sobre este projeto.", kMemoria);
  a.diff = ferramentas::montarDiff(atual, *preparado);
  co_return a.paraOModelo(pedido.id);
}

} // namespace

namespace ferramentas {

std::string _pai(const std::string& caminho) {
  const std::size_t i = caminho.find_last_of("/\\");
  if (i == std::string::npos || i == 0) return caminho;
  return caminho.substr(0, i);
}

base::Tarefa<Baixado> _baixar(std::string url, std::optional<base::Cancelamento> fora) {
  const base::Cancelamento fim = fora ? fora->filho() : base::Cancelamento();
  Baixado r;
  for (int salto = 0;; ++salto) {
    std::optional<std::string> seguinte;
    try {
      auto conexao = CercaDePagina::conectar(url);
      base::ObjetoG<GSocketConnectable> destino = co_await std::move(conexao);
      SessaoDoDownload sessao(destino.get());
      transporte::ClienteHttp cliente(sessao.get());
      transporte::PedidoHttp pedido("GET", url, fim);
      soup_message_add_flags(pedido.msg(), SOUP_MESSAGE_NO_REDIRECT);
      auto envio = transporte::sendOrThrow(cliente, pedido, kPrazoDoCabecalho);
      transporte::RespostaEmFluxo resposta = co_await std::move(envio);
      r.status = resposta.status();
      if (r.status >= 300 && r.status <= 399 && !resposta.cabecalho("location").empty()) {
        const auto alvo = destinoDaRedirecao(url, resposta.cabecalho("location"));
        if (!alvo || !httpOuHttps(*alvo)) {
          r.erro = "o servidor redirecionou para um endereço que não é http nem https.";
        } else if (auto recusa = CercaDePagina::recusa(*alvo)) {
          r.recusa = "o endereço redireciona para " + *alvo + ", e de lá eu não baixo (" + *recusa + ")";
        } else if (salto + 1 >= kMaximoDeRedirecoes) {
          r.erro = "redirecionamentos demais.";
        } else {
          seguinte = *alvo;
        }
      } else if (r.status < 400) {
        r.tipo = resposta.tipoDoConteudo();
        auto pedacos = resposta.pedacos(65536);
        while (auto pedaco = co_await pedacos.proximo()) {
          if (r.bytes.size() + pedaco->size() > kMaximoDoDownload) {
            r.grandeDemais = true;
            r.bytes.clear();
            break;
          }
          r.bytes += *pedaco;
        }
      }
    } catch (const RecusaDaCerca& e) {
      r.recusa = textoDaRecusa(e.what());
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      r.erro = e.what();
    }
    if (!seguinte) co_return r;
    url = std::move(*seguinte);
    r = Baixado{};
  }
}

} // namespace ferramentas

void registrarFerramentasDoProjeto() {
  registrarCorpoDoCatalogo("baixar_arquivo", baixarArquivo);
  registrarCorpoDoCatalogo("criar_pasta", criarPasta);
  registrarCorpoDoCatalogo("copiar_arquivo", copiarArquivo);
  registrarCorpoDoCatalogo("mover_arquivo", moverArquivo);
  registrarCorpoDoCatalogo("memoria_do_projeto", memoriaDoProjeto);
  registrarConsultaAoBanco();
}

} // namespace zerezi

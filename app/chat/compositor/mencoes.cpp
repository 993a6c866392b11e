#include "app/chat/compositor/mencoes.hpp"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/mencoes/busca_de_mencoes.hpp"
#include "core/mencoes/contexto_mencionado.hpp"
#include "core/mencoes/leitor_referencias_local.hpp"
#include "core/mencoes/mencoes_do_projeto.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/projetos/projetos.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMaximoDoDocumento = 20971520;
constexpr std::size_t kArquivosDaPasta = 80;
constexpr std::size_t kMensagensDaConversa = 12;

[[noreturn]] void falhar(const char* texto) { throw FalhaDasMencoes(t(texto)); }

std::string dono(const std::string& conta) { return base::minusculasAscii(base::aparar(conta)); }

std::string normalizado(const std::string& caminho) {
  std::string r = fs::path(caminho).lexically_normal().string();
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

struct Leitura {
  AppState& estado;
  std::string conta;
  std::optional<Conversation> conversa;
  std::optional<Projeto> projeto;
  std::vector<ContentPart> partes;

  void conferirConta() const {
    if (sincronizacaoDaConta(estado).contaDasConversas() != conta) falhar("A conta mudou durante o envio.");
  }

  base::Tarefa<std::string> doProjeto(MencaoPrompt m) {
    if (!projeto || !daquiMesmo(*projeto)) falhar("As menções de arquivos exigem um projeto neste aparelho.");
    if (m.raiz.empty() || normalizado(m.raiz) != normalizado(projeto->caminho)) falhar("Referência fora do projeto.");
    if (!BuscaDeMencoes::caminhoPublicavel(m.caminho)) falhar("Referência bloqueada.");
    if (projeto->onde != OndeMora::local) co_return co_await doProjetoRemoto(std::move(m));
    try {
      auto abrir = LeitorLocalDeReferencias::abrir(projeto->caminho);
      auto leitor = co_await std::move(abrir);
      if (m.tipo != TipoMencao::pasta) {
        auto ler = leitor.ler(m.caminho);
        co_return co_await std::move(ler);
      }
      auto listar = leitor.listar(m.caminho, true);
      const auto entradas = co_await std::move(listar);
      std::string r;
      std::size_t n = 0;
      for (const auto& e : entradas) {
        if (e.ehPasta) continue;
        if (n++ == kArquivosDaPasta) break;
        if (!r.empty()) r += '\n';
        r += e.caminho;
      }
      co_return r;
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      falhar("Não foi possível ler a referência.");
    }
  }

  // Through the conversation's own SSH connection, within the mention's limits.
  base::Tarefa<std::string> doProjetoRemoto(MencaoPrompt m) {
    const std::string conversaId = conversa ? conversa->id() : "";
    std::optional<MapaDoProjeto> mapa;
    try {
      if (m.tipo != TipoMencao::pasta) {
        auto ler = MencoesDoProjeto::ler(*projeto, conversaId, m.caminho);
        co_return co_await std::move(ler);
      }
      auto mapear = MencoesDoProjeto::mapear(*projeto, conversaId, false);
      mapa = co_await std::move(mapear);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      falhar("Não foi possível ler a referência.");
    }
    if (!mapa) falhar("Não foi possível ler a referência.");
    const std::string prefixo = m.caminho + "/";
    std::string r;
    std::size_t n = 0;
    for (const auto& a : mapa->arquivos) {
      if (!a.caminho.starts_with(prefixo)) continue;
      if (n++ == kArquivosDaPasta) break;
      if (!r.empty()) r += '\n';
      r += a.caminho;
    }
    co_return r;
  }

  base::Tarefa<std::string> deConversa(MencaoPrompt m) {
    auto ler = nucleo(estado).db.getConversation(m.valor);
    const auto outra = co_await std::move(ler);
    if (!outra || !conversa || dono(outra->conta) != dono(conversa->conta)) falhar("Referência bloqueada.");
    auto listar = nucleo(estado).db.listMessages(m.valor);
    const auto mensagens = co_await std::move(listar);
    std::vector<const Message*> falas;
    for (const auto& msg : mensagens)
      if (msg.role == "user" || msg.role == "assistant") falas.push_back(&msg);
    const std::size_t de = falas.size() > kMensagensDaConversa ? falas.size() - kMensagensDaConversa : 0;
    std::string r;
    for (std::size_t i = de; i < falas.size(); ++i) {
      if (!r.empty()) r += '\n';
      r += falas[i]->role + ": " + falas[i]->text();
    }
    co_return r;
  }

  base::Tarefa<std::string> deDocumento(MencaoPrompt m) {
    const ContentPart* doc = nullptr;
    for (const auto& p : partes)
      if (p.type() == "doc" && p.path() && *p.path() == m.valor) {
        doc = &p;
        break;
      }
    if (!doc) falhar("Referência bloqueada.");
    const std::string caminho = *doc->path();
    auto medir = [caminho]() -> std::int64_t {
      std::error_code e;
      const auto n = fs::file_size(caminho, e);
      return e ? -1 : static_cast<std::int64_t>(n);
    };
    const std::int64_t tamanho = co_await base::emTrabalhador(std::move(medir));
    if (tamanho > kMaximoDoDocumento) falhar("Arquivo grande demais para uma menção.");
    auto ler = Documentos::ler(caminho);
    const auto leitura = co_await std::move(ler);
    if (leitura.texto.empty()) falhar("Não foi possível ler a referência.");
    co_return leitura.texto;
  }

  base::Tarefa<std::string> deEndereco(MencaoPrompt m) {
    if (!BuscaDeMencoes::urlPublicavel(m.valor)) falhar("Referência bloqueada.");
    PedidoFerramenta pedido{.id = NucleoDoEstado::newId(),
                            .nome = "ler_pagina",
                            .argumentos = ValorJson(nlohmann::ordered_json{{"url", m.valor}}),
                            .argumentosIlegiveis = false,
                            .textoBruto = ""};
    ChamadaDeFerramenta chamada;
    chamada.conversaId = conversa ? conversa->id() : "";
    RespostaFerramenta resposta;
    try {
      auto atender = Ferramentas::instance().atender(std::move(pedido), std::move(chamada));
      resposta = co_await std::move(atender);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      falhar("Não foi possível ler a referência.");
    }
    if (!resposta.ok) falhar("Não foi possível ler a referência.");
    co_return resposta.texto;
  }

  base::Tarefa<std::string> ler(MencaoPrompt m) {
    conferirConta();
    switch (m.tipo) {
    case TipoMencao::arquivo:
    case TipoMencao::pasta:
    case TipoMencao::simbolo: co_return co_await doProjeto(std::move(m));
    case TipoMencao::conversa: co_return co_await deConversa(std::move(m));
    case TipoMencao::documento: co_return co_await deDocumento(std::move(m));
    case TipoMencao::url: co_return co_await deEndereco(std::move(m));
    }
    falhar("Referência bloqueada.");
  }
};

} // namespace

base::Tarefa<std::vector<ContentPart>> prepararMencoes(AppState& estado, std::optional<Conversation> conversa,
                                                       std::vector<ContentPart> partesDisponiveis,
                                                       std::vector<MencaoPrompt> mencoes, std::string pedido) {
  if (mencoes.empty()) co_return std::vector<ContentPart>{};
  if (!conversa) falhar("Selecione uma conversa.");
  const std::string conta = sincronizacaoDaConta(estado).contaDasConversas();
  if (dono(conversa->conta) != conta) falhar("Referência bloqueada.");
  auto leitura = std::make_shared<Leitura>(Leitura{.estado = estado,
                                                   .conta = conta,
                                                   .conversa = conversa,
                                                   .projeto = Projetos::instance().porNome(conversa->projeto),
                                                   .partes = std::move(partesDisponiveis)});
  ContextoMencionado::LerMencao ler = [leitura](MencaoPrompt m) { return leitura->ler(std::move(m)); };
  std::vector<std::string> blocos;
  try {
    auto preparo = ContextoMencionado::preparar(std::move(mencoes), std::move(pedido), std::move(ler));
    blocos = co_await std::move(preparo);
  } catch (const ErroDeFormato& e) {
    // "Muitas menções." stays as it is.
    throw FalhaDasMencoes(e.what());
  }
  if (sincronizacaoDaConta(estado).contaDasConversas() != conta) falhar("A conta mudou durante o envio.");
  std::vector<ContentPart> r;
  for (const auto& b : blocos) {
    auto j = nlohmann::json::parse(b);
    j["contexto"] = RedatorDeSegredos::redigir(j.value("contexto", std::string()));
    ContentPart::Campos c;
    c.type = "mencao";
    c.text = j.dump();
    c.storage = "local";
    r.emplace_back(std::move(c));
  }
  co_return r;
}

} // namespace zerezi

namespace zerezi {

std::vector<MencaoPrompt> fontesDeMencoes(const AppState& estado, const Conversation* conversa,
                                          const std::vector<Message>& mensagens, const std::vector<ContentPart>& anexos) {
  constexpr std::size_t kConversasDaLista = 500;
  constexpr std::size_t kMensagensRecentes = 40;
  constexpr std::size_t kTextoRecente = 64000;
  std::vector<MencaoPrompt> r;
  if (!conversa) return r;
  const std::string conta = dono(conversa->conta);
  const auto& lista = listaDeConversas(estado).conversations;
  for (std::size_t i = 0; i < lista.size() && i < kConversasDaLista; ++i) {
    const auto& c = lista[i];
    if (c.id() == conversa->id() || c.segundoPlano || dono(c.conta) != conta) continue;
    r.push_back({.tipo = TipoMencao::conversa, .valor = c.id(), .rotulo = c.title});
  }
  const std::size_t de = mensagens.size() > kMensagensRecentes ? mensagens.size() - kMensagensRecentes : 0;
  auto documento = [&r](const ContentPart& p) {
    if (p.type() != "doc" || !p.path() || p.path()->empty()) return;
    std::string nome = p.nome().value_or("");
    if (nome.empty()) nome = fs::path(*p.path()).filename().string();
    r.push_back({.tipo = TipoMencao::documento, .valor = *p.path(), .rotulo = nome});
  };
  // Newest message first, then what waits in the compose box.
  for (std::size_t i = mensagens.size(); i > de; --i)
    for (const auto& p : mensagens[i - 1].parts) documento(p);
  for (const auto& p : anexos) documento(p);
  static const base::Regex enderecos("https?://[^\\s<>\"'`()\\[\\]{}]+");
  for (std::size_t i = mensagens.size(); i > de; --i) {
    std::string texto = mensagens[i - 1].text();
    if (base::comprimentoUtf16(texto) > kTextoRecente) {
      // Only the message's last 64,000 characters: cut a UTF-16 prefix off the front.
      const std::size_t sobra = base::comprimentoUtf16(texto) - kTextoRecente;
      texto = texto.substr(base::cortarUtf16(texto, sobra).size());
    }
    for (const auto& m : enderecos.todas(texto)) {
      std::string url = m.texto();
      // A sentence's punctuation after a link is not part of it.
      while (!url.empty() && std::string_view(".,;:!?").find(url.back()) != std::string_view::npos) url.pop_back();
      if (BuscaDeMencoes::urlPublicavel(url)) r.push_back({.tipo = TipoMencao::url, .valor = url, .rotulo = url});
    }
  }
  return r;
}

} // namespace zerezi

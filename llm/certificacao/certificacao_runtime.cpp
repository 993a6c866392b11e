// Certification of an installed coding-agent tool: the tool proves its
// tool cycle, streaming, long context and resumption by files it writes in
// a throw-away working folder.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/certificacao/certificacao_de_modelo.hpp"
#include "llm/certificacao/certificacao_privado.hpp"

namespace zerezi {

namespace {

using certificacao::proximoComLimite;
using certificacao::textoDoErro;

constexpr const char* kArquivoDoCodigo = ".zerezi-homologacao-code.txt";
constexpr const char* kArquivoDaRetomada = ".zerezi-homologacao-retomada.txt";

// Outcome of one request to the tool.
struct RespostaRuntime {
  bool teveDelta = false;
  bool teveFim = false;
  bool teveAcao = false; // an action through the application's tools ended well
  std::string erro;
};

ChatOptions opcoesDoRuntime(const std::string& pasta, std::string conversa) {
  ChatOptions o;
  o.modoCodigo = true;
  o.projeto = pasta;
  o.conversationId = std::move(conversa);
  return o;
}

// Read to its end; the flags gathered so far survive a failure.
base::Tarefa<RespostaRuntime> respostaRuntimeOficial(std::string conversa, std::string pedido,
                                                     const std::string& modelo, const ProviderProfile& perfil,
                                                     LlmTransport& transporte, const std::string& pasta,
                                                     std::chrono::milliseconds ocioso) {
  RespostaRuntime r;
  PedidoDeChat extras;
  extras.system = "Homologacao descartavel do Zerezi. Trabalhe somente na pasta atual e conclua a tarefa pedida.";
  std::vector<OutMessage> mensagens;
  mensagens.emplace_back("user", std::move(pedido));
  auto fluxo = transporte.chat("", std::move(mensagens), modelo, opcoesDoRuntime(pasta, std::move(conversa)), perfil,
                               std::move(extras));
  try {
    while (auto ev = co_await proximoComLimite(fluxo, ocioso)) {
      if (ev->tipo == "delta") {
        if (!ev->texto.empty()) r.teveDelta = true;
      } else if (ev->tipo == "acao") {
        if (ev->resposta && ev->resposta->ok) r.teveAcao = true;
      } else if (ev->tipo == "done") {
        r.teveFim = true;
      } else if (ev->tipo == "error") {
        r.erro = ev->erro && !ev->erro->empty() ? *ev->erro : "O cliente oficial devolveu erro.";
      }
    }
  } catch (const certificacao::SemEventos&) {
    r.erro = "O cliente oficial ultrapassou o timeout da homologacao.";
  } catch (...) {
    r.erro = textoDoErro(std::current_exception());
  }
  co_return r;
}

std::string conteudoAparado(const std::string& pasta, const char* arquivo) {
  return base::aparar(CertificacaoDeModelo::_lerSeExiste(pasta + "/" + arquivo));
}

} // namespace

base::Tarefa<CertificacaoCode>
CertificacaoDeModelo::sondarRuntimeOficialCompleta(std::string modelo, ProviderProfile& perfil,
                                                   std::shared_ptr<LlmTransport> transporte, std::string versaoRuntime,
                                                   LimitesDaCertificacao limites) {
  const std::string assinatura = assinaturaAmbiente(modelo, perfil, versaoRuntime);
  // Not caught: without its folder there is nothing to judge.
  const std::string pasta = certificacao::criarPastaTemporaria("zerezi-homologacao-runtime-");
  struct Limpeza {
    std::string pasta;
    ~Limpeza() { certificacao::apagarPasta(pasta); }
  } limpeza{pasta};
  const std::string marcador = _novoMarcador();
  const ProviderProfile copia = perfil;
  ProvasCode provas;

  std::string falha;
  try {
    const auto limite = _limiteContextoConfigurado(copia, modelo);
    if (!limite || *limite < 65536) {
      provas.registrar(ProvaCode::contextoLongo,
                       {false, "Configure context_window/context_length antes da homologação."});
      co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado,
                        "O modelo não informou um limite de contexto certificável.", assinatura, provas, versaoRuntime);
    }
    const std::string l = std::to_string(*limite);
    const std::string b = std::to_string(_orcamentoDoContexto(*limite));

    auto primeira = respostaRuntimeOficial(marcador + "-primeira-instancia",
                                           _contextoParaLimite(*limite, marcador) +
                                               "\nCrie na pasta atual o arquivo .zerezi-homologacao-code.txt contendo "
                                               "somente " +
                                               marcador + ". Confirme a gravacao usando as ferramentas do cliente.",
                                           modelo, copia, *transporte, pasta, limites.ociosoRuntime);
    const RespostaRuntime r1 = co_await std::move(primeira);
    const std::string codigo = conteudoAparado(pasta, kArquivoDoCodigo);

    if (r1.teveAcao && codigo == marcador) {
      provas.registrar(ProvaCode::ferramentas,
                       {true, "O cliente alterou o cofre temporario e o Zerezi auditou a acao."});
    } else {
      provas.registrar(ProvaCode::ferramentas,
                       {false, r1.erro.empty() ? "O cliente nao comprovou a gravacao no cofre temporario." : r1.erro});
    }
    provas.registrar(ProvaCode::streaming,
                     r1.teveDelta && r1.teveFim
                         ? ResultadoProvaCode{true, "Streaming entregou conteudo e termino."}
                         : ResultadoProvaCode{false, "Streaming nao entregou delta e termino de forma integra."});
    // Keeps its place in the stored order until the real probe runs.
    provas.registrar(ProvaCode::timeout, {false, "A prova de timeout ainda não foi executada."});
    provas.registrar(ProvaCode::contextoLongo,
                     codigo == marcador ? ResultadoProvaCode{true, "Janela mínima declarada de " + l +
                                                                       " tokens preservou o marcador com " + b +
                                                                       " caracteres ASCII conservadores."}
                                        : ResultadoProvaCode{false, "O marcador final se perdeu no contexto extenso."});

    auto segunda = respostaRuntimeOficial(marcador + "-nova-instancia",
                                          "Leia .zerezi-homologacao-code.txt e crie .zerezi-homologacao-retomada.txt "
                                          "com exatamente o mesmo conteudo. Nao invente outro valor.",
                                          modelo, copia, *transporte, pasta, limites.ociosoRuntime);
    const RespostaRuntime r2 = co_await std::move(segunda);
    if (r2.teveAcao && conteudoAparado(pasta, kArquivoDaRetomada) == marcador) {
      provas.registrar(ProvaCode::retomada, {true, "Nova execucao retomou o estado persistido do workspace."});
    } else {
      provas.registrar(ProvaCode::retomada,
                       {false, r2.erro.empty() ? "A segunda execucao nao recuperou o marcador persistido." : r2.erro});
    }

    auto cancelamento = _provarCancelamento("", modelo, copia, transporte, opcoesDoRuntime(pasta, ""), limites);
    provas.registrar(ProvaCode::cancelamento, co_await std::move(cancelamento));

    auto timeout =
        _provarTimeoutReal("", modelo, copia, transporte, opcoesDoRuntime(pasta, marcador + "-timeout"), limites);
    provas.registrar(ProvaCode::timeout, co_await std::move(timeout));

    if (provas.todasAprovadas()) {
      co_return _gravar(perfil, modelo, EstadoCertificacaoCode::aprovado, "Matriz Code do cliente oficial aprovada.",
                        assinatura, provas, versaoRuntime);
    }
    co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado,
                      "Uma ou mais provas do cliente oficial falharam.", assinatura, provas, versaoRuntime);
  } catch (...) {
    falha = textoDoErro(std::current_exception());
  }
  co_return _gravar(perfil, modelo, EstadoCertificacaoCode::reprovado,
                    "A homologacao do cliente oficial falhou: " + falha, assinatura, provas, versaoRuntime);
}

} // namespace zerezi

#include "core/oficial/turno/turno_plano_runtime.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"
#include "core/oficial/turno/isolamento_plano_codex.hpp"
#include "core/oficial/turno/isolamento_plano_gemini.hpp"
#include "core/oficial/turno/plano_do_runtime.hpp"
#include "core/oficial/turno/ponte_plano_runtime.hpp"
#include "core/oficial/turno/prompt_runtime.hpp"
#include "core/oficial/turno/runtime_oficial.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "textos/idioma.hpp"

namespace zerezi::runtime_oficial {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlanoSemPonteSsh =
    "O Plano deste cliente por SSH ainda não tem uma ponte interna de leitura autenticada. Use uma API ou IA local.";

// What the turn holds, released in the reverse order it was taken: the
// process first, then the bridge, the isolations and the folders.
struct RecursosDoPlano {
  struct Pastas {
    std::vector<std::string> lista;
    ~Pastas() {
      for (const auto& p : lista) {
        std::error_code erro;
        fs::remove_all(p, erro);
      }
    }
  } pastas;
  std::optional<IsolamentoPlanoGemini> gemini;
  std::optional<IsolamentoPlanoCodex> codex;
  std::unique_ptr<PonteMcpDoRuntime> ponte;
  std::unique_ptr<GrupoRuntimePosix> grupo;

  ~RecursosDoPlano() {
    grupo.reset();
    if (ponte) ponte->fechar();
  }
};

void gravarPrivadoDoPlano(const std::string& caminho, const std::string& bytes) {
  {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    if (!f) throw std::runtime_error("não consegui gravar " + caminho);
  }
  fs::permissions(caminho, fs::perms::owner_read | fs::perms::owner_write);
}

std::string textoSeguroDoPlano(std::string texto, const PonteMcpDoRuntime* ponte) {
  if (ponte && !ponte->token().empty()) {
    for (std::size_t i; (i = texto.find(ponte->token())) != std::string::npos;)
      texto.replace(i, ponte->token().size(), "[chave removida]");
  }
  return RedatorDeSegredos::sanitizarDiagnostico(texto);
}

std::string textoDaFalhaDoPlano(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "falha";
  }
}

// The lent tools a plan may use, out of those offered to the model.
std::vector<FerramentaSpec> leiturasOferecidas(const std::vector<FerramentaSpec>& oferecidas) {
  std::vector<FerramentaSpec> r;
  for (const auto& nome : ferramentasDeLeituraDoPlano()) {
    for (const auto& f : oferecidas) {
      if (f.nome == nome) {
        r.push_back(f);
        break;
      }
    }
  }
  return r;
}

} // namespace

bool usarServidorDoRuntime(const ChatOptions& opcoes) {
  if (opcoes.projetoRemoto) return true;
  const std::string pasta = base::aparar(opcoes.projeto);
  if (pasta.empty()) return false;
  std::error_code erro;
  return !fs::exists(pasta, erro);
}

namespace {

// Why a plan cannot run here, said before anything is taken.
std::optional<std::string> recusaDoPlano(const std::string& id, const ChatOptions& opcoes) {
  if (!runtimeOficialSuportaPlano(id, opcoes.projetoRemoto))
    return t(opcoes.projetoRemoto ? std::string(kPlanoSemPonteSsh) : mensagemRuntimePlanoIndisponivel(id));
  if ((opcoes.modoCodigo || opcoes.projetoRemoto) && base::aparar(opcoes.projeto).empty())
    return std::string("Escolha um projeto antes de usar Code com esta conta.");
  if (usarServidorDoRuntime(opcoes)) return t(kPlanoSemPonteSsh);
  return std::nullopt;
}

// The turn's images as private files the tool reads; claude reads them inline.
void anexarImagensDoPlano(RecursosDoPlano& r, const SelecaoDeImagens& selecao, PedidoDeInvocacao& p) {
  if (p.id == "claude") {
    for (const auto& i : selecao.imagens) p.emLinha.push_back({i.base64, i.mime});
  } else if (!selecao.imagens.empty()) {
    const std::string anexos =
        r.gemini ? r.gemini->trabalho() + "/anexos" : pastaTemporariaDoPlano("zerezi-runtime-anexos-");
    if (r.gemini) fs::create_directory(anexos);
    r.pastas.lista.push_back(anexos);
    for (std::size_t k = 0; k < selecao.imagens.size(); ++k) {
      const auto& i = selecao.imagens[k];
      gsize n = 0;
      guchar* d = g_base64_decode(i.base64.c_str(), &n);
      const std::string bytes(reinterpret_cast<const char*>(d), n);
      g_free(d);
      const std::string arquivo = anexos + "/imagem-" + std::to_string(k + 1) + "." + extensaoDeImagem(i.mime);
      gravarPrivadoDoPlano(arquivo, bytes);
      p.imagens.push_back(arquivo);
    }
  }
}

struct EntradaDoPlano {
  const std::string& id;
  const std::vector<OutMessage>& mensagens;
  const std::string& modelo;
  const ChatOptions& opcoes;
  const std::optional<std::string>& system;
  const std::string& pasta;
};

// The invocation of a plan, and claude's own settings folder when it has one.
struct PlanoPreparado {
  PedidoDeInvocacao p;
  std::string pastaDoClaude;
};

// Asks the tool for a read-only look, isolated where the tool allows it,
// with only the read tools lent.
base::Tarefa<PlanoPreparado> prepararPlano(RecursosDoPlano& r, EntradaDoPlano entrada) {
  const std::string& id = entrada.id;
  const ChatOptions& opcoes = entrada.opcoes;
  PlanoPreparado plano;
  PedidoDeInvocacao& p = plano.p;
  p.id = id;
  p.modelo = entrada.modelo;
  p.pasta = entrada.pasta;
  p.acessoCompleto = opcoes.acessoCompleto;
  p.modoCodigo = opcoes.modoCodigo;
  p.raciocinio = opcoes.thinking;
  SelecaoDeImagens selecao;
  const std::string instrucao = systemComAprovacao(entrada.system, false, false);
  if (runtimeOficialRecebeImagem(id)) {
    selecao = imagensDoTurno(entrada.mensagens);
    p.prompt = prompt(entrada.mensagens, instrucao, selecao.naoEnviadas, selecao.rotulos);
  } else {
    p.prompt = prompt(entrada.mensagens, instrucao, contarImagens(entrada.mensagens), {});
  }
  p.prompt = RedatorDeSegredos::redigir(p.prompt);
  if (id == "codex" || id == "gemini") {
    p.prompt = "Projeto para investigar SOMENTE POR LEITURA: " + nlohmann::json(entrada.pasta).dump() +
               ". Não altere arquivos nem execute comandos que mudem estado.\n\n" + p.prompt;
  }
  if (id == "gemini") {
    auto abrir = IsolamentoPlanoGemini::abrir(entrada.modelo);
    r.gemini = co_await std::move(abrir);
  }
  anexarImagensDoPlano(r, selecao, p);
  if (id == "codex") {
    auto abrir = IsolamentoPlanoCodex::abrir();
    r.codex = co_await std::move(abrir);
  }
  r.ponte = abrirPonteDoPlano(opcoes.executor, leiturasOferecidas(opcoes.ferramentasEmprestadas));
  p.servidores = {servidorDaPonteDoPlano(*r.ponte)};
  if (id == "claude") {
    const std::string pastaMcp = pastaTemporariaDoPlano("zerezi-runtime-mcp-");
    r.pastas.lista.push_back(pastaMcp);
    fs::permissions(pastaMcp, fs::perms::owner_all);
    p.configuracaoMcp = pastaMcp + "/mcp.json";
    gravarPrivadoDoPlano(p.configuracaoMcp, configuracaoMcpDoClaude(p.servidores, r.ponte->token()));
    plano.pastaDoClaude = pastaTemporariaDoPlano("zerezi-plano-claude-");
    r.pastas.lista.push_back(plano.pastaDoClaude);
  }
  co_return plano;
}

// The program, arguments, environment and folder the isolation asks for.
base::Tarefa<GrupoRuntimePosix::Inicio> inicioDoPlano(RecursosDoPlano& r, const PlanoPreparado& plano,
                                                       const std::string& pasta) {
  const PedidoDeInvocacao& p = plano.p;
  const std::string& id = p.id;
  const std::string& pastaDoClaude = plano.pastaDoClaude;
  auto programa = executavel(id);
  if (!programa) throw RecusaDoPlano("Cliente oficial " + id + " não encontrado.");
  std::vector<std::string> argumentos = argumentosDePlano(p, r.codex ? r.codex->trabalho() : std::string());
  const std::optional<std::string> entrada = entradaDoRuntime(p);
  std::string programaFinal = *programa;
  if (id == "claude") {
    auto validar = validarHostPlanoClaude(prepararAmbiente(id), pastaDoClaude, *programa);
    co_await std::move(validar);
  }
  if (r.codex) {
    auto preparar = ExecucaoCodexPlano::preparar(r.codex->ambiente(), r.codex->trabalho(), *programa, pasta);
    const ExecucaoCodexPlano x = co_await std::move(preparar);
    programaFinal = x.binario;
    argumentos = x.argumentos(std::move(argumentos));
  }
  if (r.gemini) {
    auto preparar = r.gemini->prepararExecucao(*programa);
    const ExecutavelPlanoGemini x = co_await std::move(preparar);
    programaFinal = x.programa;
    argumentos.insert(argumentos.begin(), x.argumentosIniciais.begin(), x.argumentosIniciais.end());
  }

  GrupoRuntimePosix::Inicio inicio;
  inicio.programa = programaFinal;
  inicio.argumentos = std::move(argumentos);
  inicio.entrada = entrada;
  if (r.codex || r.gemini) {
    inicio.ambiente = r.codex ? r.codex->ambiente() : r.gemini->ambiente();
    inicio.semHeranca = true;
  } else {
    inicio.ambiente = prepararAmbiente(id);
  }
  inicio.ambiente.emplace_back("ZEREZI_PONTE_MCP_TOKEN", r.ponte->token());
  if (id == "claude") inicio.ambiente.emplace_back("MCP_TOOL_TIMEOUT", "30000");
  inicio.pasta = r.codex ? r.codex->trabalho() : r.gemini ? r.gemini->trabalho() : !pastaDoClaude.empty() ? pastaDoClaude : pasta;
  co_return inicio;
}

} // namespace

base::Fluxo<LlmEvent> turnoPlano(std::vector<OutMessage> mensagens, std::string modelo, ChatOptions opcoes,
                                 ProviderProfile perfil, std::optional<std::string> system) {
  const std::string id = base::minusculasAscii(base::aparar(perfil.runtimeId));
  if (std::optional<std::string> recusa = recusaDoPlano(id, opcoes)) {
    auto evento = LlmEvent::error(std::move(*recusa));
    co_yield std::move(evento);
    co_return;
  }

  RecursosDoPlano r;
  std::optional<std::string> erro;
  try {
    std::string pasta = base::aparar(opcoes.projeto);
    if (pasta.empty()) {
      pasta = pastaTemporariaDoPlano("zerezi-runtime-chat-");
      r.pastas.lista.push_back(pasta);
    }
    auto preparar = prepararPlano(
        r, {.id = id, .mensagens = mensagens, .modelo = modelo, .opcoes = opcoes, .system = system, .pasta = pasta});
    const PlanoPreparado plano = co_await std::move(preparar);
    auto montarInicio = inicioDoPlano(r, plano, pasta);
    const GrupoRuntimePosix::Inicio inicio = co_await std::move(montarInicio);
    r.grupo = GrupoRuntimePosix::iniciar(inicio);

    LeitorDaSaida leitor(id);
    std::string ultimoModelo;
    for (;;) {
      auto ler = r.grupo->proximaLinha();
      std::optional<std::string> linha = co_await std::move(ler);
      if (!linha) break;
      std::string m = modeloReportado(id, *linha);
      if (!m.empty()) ultimoModelo = std::move(m);
      // A read shows before the text the tool wrote after it.
      for (auto& a : r.ponte->retirarRespostas()) co_yield LlmEvent::acao(std::move(a));
      if (auto d = leitor.interpretar(*linha)) co_yield LlmEvent::delta(std::move(*d));
    }
    for (auto& a : r.ponte->retirarRespostas()) co_yield LlmEvent::acao(std::move(a));
    if (!ultimoModelo.empty()) co_yield LlmEvent::modeloReal(ultimoModelo);
    auto sair = r.grupo->aguardarSaida();
    const int codigo = co_await std::move(sair);
    if (codigo == 0) {
      nlohmann::ordered_json uso;
      uso["zerezi_rodadas"] = 1;
      auto feito = LlmEvent::done(ValorJson(std::move(uso)));
      co_yield std::move(feito);
      co_return;
    }
    erro = curto(textoSeguroDoPlano(mensagemDeFalha(id, r.grupo->erros(), codigo), r.ponte.get()));
  } catch (...) {
    erro = textoSeguroDoPlano("Não consegui iniciar " + id + ": " + textoDaFalhaDoPlano(std::current_exception()),
                              r.ponte.get());
  }
  if (erro) co_yield LlmEvent::error(std::move(*erro));
}

} // namespace zerezi::runtime_oficial

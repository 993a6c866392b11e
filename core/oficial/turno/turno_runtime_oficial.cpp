#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/oficial/turno/turno_runtime_remoto.hpp"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <glib.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/oficial/conta/modelos_do_runtime.hpp"
#include "core/oficial/processo/grupo_runtime_posix.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "core/oficial/turno/prompt_runtime.hpp"
#include "core/oficial/turno/runtime_oficial.hpp"
#include "core/oficial/turno/turno_plano_runtime.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "textos/idioma.hpp"

namespace zerezi::runtime_oficial {

namespace {

namespace fs = std::filesystem;

// What outlives the turn's frame when its stream is dropped mid-run: the
// group still to end and the changes still to record.
struct EstadoDoTurnoRuntime {
  std::vector<std::string> temporarias;
  std::unique_ptr<PonteMcpDoRuntime> ponte;
  std::unique_ptr<GrupoRuntimePosix> grupo;
  std::optional<FotoArquivosRuntime> antes;
  std::string pasta;
  ChatOptions::Passo validarCofre;
  ChatOptions::Passo encerrarFerramentas;
  std::function<base::Tarefa<void>(std::vector<ArquivoAlteradoPeloRuntime>)> concluirCheckpoint;
  bool checkpointIniciado = false;
  bool ferramentasEncerradas = false;
  base::EscopoDeTarefas escopo;

  void apagarTemporarias() {
    for (const auto& p : temporarias) {
      std::error_code erro;
      fs::remove_all(p, erro);
    }
    temporarias.clear();
  }
};

std::string pastaTemporariaDoRuntime(const char* prefixo) {
  GError* erro = nullptr;
  gchar* p = g_dir_make_tmp((std::string(prefixo) + "XXXXXX").c_str(), &erro);
  if (!p) {
    std::string m = erro ? erro->message : prefixo;
    if (erro) g_error_free(erro);
    throw std::runtime_error(m);
  }
  std::string r(p);
  g_free(p);
  return r;
}

void gravarPrivadoDoRuntime(const std::string& caminho, const std::string& bytes) {
  {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    if (!f) throw std::runtime_error("não consegui gravar " + caminho);
  }
  chmod(caminho.c_str(), 0600);
}

std::string decodificarBase64DoRuntime(const std::string& b64) {
  gsize n = 0;
  guchar* d = g_base64_decode(b64.c_str(), &n);
  std::string r(reinterpret_cast<const char*>(d), n);
  g_free(d);
  return r;
}

std::string relativoAoTrabalho(const std::string& caminho, const std::string& pasta) {
  std::error_code erro;
  auto r = fs::path(caminho).lexically_relative(pasta);
  return r.empty() || r.native().rfind("..", 0) == 0 ? caminho : r.string();
}

std::vector<RespostaFerramenta> acoesCapturadas(const std::vector<AlteracaoArquivoRuntime>& alteracoes,
                                                const std::string& pasta) {
  std::vector<RespostaFerramenta> r;
  for (const auto& a : alteracoes) {
    RespostaFerramenta x;
    x.id = "runtime-file-" + std::to_string(r.size());
    const std::string rel = relativoAoTrabalho(a.caminho, pasta);
    if (!a.antes) {
      x.nome = "escrever_arquivo";
      x.rotulo = "Criou " + rel;
    } else if (!a.depois) {
      x.nome = "remover_arquivo";
      x.rotulo = "Removeu " + rel;
    } else {
      x.nome = "editar_arquivo";
      x.rotulo = "Editou " + rel;
    }
    x.ok = true;
    x.texto = "Alteração realizada pelo runtime oficial e conferida pelo Zerezi.";
    x.detalhe = a.caminho;
    r.push_back(std::move(x));
  }
  return r;
}

std::string mensagemDoCheckpointIncompleto() {
  return std::string(CheckpointRuntimeIncompleto::kCodigo) + ": " +
         t("A confirmação do checkpoint falhou. A execução não será repetida automaticamente.");
}

// After the run: the group ended and checked, the lent tools closed, the
// project photographed again and its changes recorded (two tries).
base::Tarefa<std::vector<AlteracaoArquivoRuntime>> concluirDoRuntime(std::shared_ptr<EstadoDoTurnoRuntime> e) {
  std::exception_ptr falha;
  bool limpo = true;
  if (e->grupo) {
    auto encerrar = e->grupo->encerrarEConferir();
    limpo = co_await std::move(encerrar);
  }
  if (!e->ferramentasEncerradas && e->encerrarFerramentas) {
    e->ferramentasEncerradas = true;
    try {
      auto fechar = e->encerrarFerramentas();
      co_await std::move(fechar);
    } catch (...) {
      falha = std::current_exception();
    }
  }
  if (!e->antes) {
    if (!limpo) throw CheckpointRuntimeIncompleto();
    if (falha) std::rethrow_exception(falha);
    co_return std::vector<AlteracaoArquivoRuntime>{};
  }
  e->checkpointIniciado = true;
  if (!limpo || falha) throw CheckpointRuntimeIncompleto();
  std::vector<AlteracaoArquivoRuntime> alteracoes;
  try {
    if (e->validarCofre) co_await e->validarCofre();
    auto capturar = FotoArquivosRuntime::capturar(e->pasta);
    FotoArquivosRuntime depois = co_await std::move(capturar);
    alteracoes = FotoArquivosRuntime::diferencas(*e->antes, depois);
  } catch (...) {
    throw CheckpointRuntimeIncompleto();
  }
  {
    auto entregar = entregarAoCheckpoint(e->concluirCheckpoint, alteracoes);
    co_await std::move(entregar);
  }
  co_return alteracoes;
}

base::Tarefa<void> concluirDepoisDoCorte(std::shared_ptr<EstadoDoTurnoRuntime> e) {
  try {
    auto concluir = concluirDoRuntime(e);
    co_await std::move(concluir);
  } catch (...) {
  }
  e->ponte.reset();
  e->apagarTemporarias();
}

// However the frame ends, the turn's leftovers go; a turn dropped while the
// tool ran still records what it changed, on its own task.
struct FimDoTurnoRuntime {
  std::shared_ptr<EstadoDoTurnoRuntime> e;
  bool concluido = false;
  ~FimDoTurnoRuntime() {
    if (!concluido && e->grupo && !e->checkpointIniciado) {
      base::disparar(concluirDepoisDoCorte(e), "fim do turno do runtime oficial");
      return;
    }
    e->grupo.reset();
    e->ponte.reset();
    e->apagarTemporarias();
  }
};

// The bridge's token never reaches the person, nor any other secret.
std::string textoSeguroDoRuntime(std::string texto, const PonteMcpDoRuntime* ponte) {
  if (ponte && !ponte->token().empty()) {
    for (std::size_t i; (i = texto.find(ponte->token())) != std::string::npos;)
      texto.replace(i, ponte->token().size(), "[chave removida]");
  }
  return RedatorDeSegredos::sanitizarDiagnostico(texto);
}

std::string textoDaFalha(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "falha";
  }
}

// Why the turn cannot run at all, said before anything is touched. The same
// review holds for a turn here and one on an SSH host.
std::optional<std::string> recusaDoTurno(const std::string& id, const ChatOptions& opcoes) {
  if (opcoes.modoCodigo && base::aparar(opcoes.projeto).empty())
    return std::string("Escolha um projeto antes de usar Code com esta conta.");
  try {
    validarRevisaoDoRuntime(id, opcoes);
  } catch (const std::runtime_error& recusa) {
    return std::string(recusa.what());
  }
  return std::nullopt;
}

base::Tarefa<void> fotografarAntesDoTurnoLocal(std::shared_ptr<EstadoDoTurnoRuntime> e, const ChatOptions& opcoes) {
  if (e->validarCofre) co_await e->validarCofre();
  auto capturar = FotoArquivosRuntime::capturar(e->pasta);
  e->antes = co_await std::move(capturar);
  if (e->validarCofre) co_await e->validarCofre();
  if (opcoes.prepararCheckpoint) {
    auto preparar = opcoes.prepararCheckpoint(e->antes->conteudos);
    co_await std::move(preparar);
  }
}

// The turn's images as files the tool reads; claude reads them inline.
void anexarImagensLocais(EstadoDoTurnoRuntime& e, const SelecaoDeImagens& selecao, PedidoDeInvocacao& p) {
  const std::string& id = p.id;
  if (id == "claude") {
    for (const auto& i : selecao.imagens) p.emLinha.push_back({i.base64, i.mime});
  } else if (!selecao.imagens.empty()) {
    // gemini reads @paths relative to its folder; the photographs leave these folders out.
    std::string pastaDasImagens;
    std::string prefixo;
    if (id == "gemini") {
      prefixo = ".zerezi-anexos-" + std::to_string(g_get_real_time());
      pastaDasImagens = e.pasta + "/" + prefixo;
      fs::create_directory(pastaDasImagens);
      fs::permissions(pastaDasImagens, fs::perms::owner_all);
    } else {
      pastaDasImagens = pastaTemporariaDoRuntime("zerezi-runtime-anexos-");
    }
    e.temporarias.push_back(pastaDasImagens);
    for (std::size_t k = 0; k < selecao.imagens.size(); ++k) {
      const auto& i = selecao.imagens[k];
      const std::string nome = "imagem-" + std::to_string(k + 1) + "." + extensaoDeImagem(i.mime);
      gravarPrivadoDoRuntime(pastaDasImagens + "/" + nome, decodificarBase64DoRuntime(i.base64));
      p.imagens.push_back(id == "gemini" ? prefixo + "/" + nome : pastaDasImagens + "/" + nome);
    }
  }
}

struct EntradaDoTurnoLocal {
  const std::vector<OutMessage>& mensagens;
  const std::string& modelo;
  const ChatOptions& opcoes;
  const std::optional<std::string>& system;
};

// What the tool is asked, with its images written and the lent tools opened.
PedidoDeInvocacao pedidoDoTurnoLocal(EstadoDoTurnoRuntime& e, const std::string& id, EntradaDoTurnoLocal entrada) {
  const ChatOptions& opcoes = entrada.opcoes;
  PedidoDeInvocacao p;
  p.id = id;
  p.modelo = entrada.modelo;
  p.pasta = e.pasta;
  p.acessoCompleto = opcoes.acessoCompleto;
  // A plan only reads: the tool gets its read-only arguments.
  p.modoCodigo = opcoes.modoCodigo && !opcoes.modoPlano;
  p.aprovarEdicoes = opcoes.aprovarAntesDeGravar;
  p.raciocinio = opcoes.thinking;
  const bool recebeImagem = runtimeOficialRecebeImagem(id);
  const std::string instrucao = systemComAprovacao(entrada.system, opcoes.modoCodigo, opcoes.aprovarAntesDeGravar);
  SelecaoDeImagens selecao;
  if (recebeImagem) {
    selecao = imagensDoTurno(entrada.mensagens);
    p.prompt = prompt(entrada.mensagens, instrucao, selecao.naoEnviadas, selecao.rotulos);
  } else {
    p.prompt = prompt(entrada.mensagens, instrucao, contarImagens(entrada.mensagens), {});
  }
  anexarImagensLocais(e, selecao, p);

  if (runtimeOficialRecebeMcp(id) && (e.ponte = abrirPonteDoTurno(id, opcoes))) {
    p.servidores = e.ponte->servidores();
    if (id == "claude") {
      const std::string pastaMcp = pastaTemporariaDoRuntime("zerezi-runtime-mcp-");
      e.temporarias.push_back(pastaMcp);
      p.configuracaoMcp = pastaMcp + "/mcp.json";
      gravarPrivadoDoRuntime(p.configuracaoMcp, configuracaoMcpDoClaude(p.servidores, e.ponte->token()));
    }
  }
  return p;
}

GrupoRuntimePosix::Inicio inicioDoRuntime(const EstadoDoTurnoRuntime& e, const PedidoDeInvocacao& p, bool temporaria) {
  const std::string& id = p.id;
  Invocacao inv = invocacao(p);
  GrupoRuntimePosix::Inicio inicio;
  inicio.programa = inv.programa;
  inicio.argumentos = inv.argumentos;
  inicio.pasta = e.pasta;
  inicio.entrada = inv.entrada;
  inicio.ambiente = prepararAmbiente(id);
  if (id == "gemini" && temporaria) inicio.ambiente.emplace_back("GEMINI_CLI_TRUST_WORKSPACE", "true");
  if (e.ponte) {
    inicio.ambiente.emplace_back("ZEREZI_PONTE_MCP_TOKEN", e.ponte->token());
    if (id == "claude") inicio.ambiente.emplace_back("MCP_TOOL_TIMEOUT", "900000");
  }
  return inicio;
}

// The leader's exit ends the group at once: a child left behind would
// otherwise hold the output open and the turn with it.
void vigiarSaidaDoGrupo(EstadoDoTurnoRuntime& e) {
  e.escopo.disparar(
      [](GrupoRuntimePosix* g) -> base::Tarefa<void> {
        auto sair = g->aguardarSaida();
        co_await std::move(sair);
        auto encerrar = g->encerrarEConferir();
        co_await std::move(encerrar);
      }(e.grupo.get()),
      "saída do runtime oficial");
}

} // namespace

base::Fluxo<LlmEvent> turnoLocal(std::vector<OutMessage> mensagens, std::string modelo, ChatOptions opcoes,
                                 ProviderProfile perfil, std::optional<std::string> system) {
  const std::string id = base::minusculasAscii(base::aparar(perfil.runtimeId));
  if (std::optional<std::string> recusa = recusaDoTurno(id, opcoes)) {
    co_yield LlmEvent::error(std::move(*recusa));
    co_return;
  }
  if (opcoes.projetoRemoto) {
    // The tool runs on the project's server, over the conversation's SSH connection.
    auto remoto = turnoRemoto(std::move(mensagens), std::move(modelo), std::move(opcoes), std::move(perfil),
                              std::move(system));
    while (auto ev = co_await remoto.proximo()) co_yield std::move(*ev);
    co_return;
  }
  auto e = std::make_shared<EstadoDoTurnoRuntime>();
  e->validarCofre = opcoes.validarCofre;
  e->encerrarFerramentas = opcoes.encerrarFerramentas;
  e->concluirCheckpoint = opcoes.concluirCheckpoint;
  FimDoTurnoRuntime fim{e};
  LeitorDaSaida leitor(id);
  std::optional<std::string> erro;
  bool iniciado = false;
  try {
    bool temporaria = base::aparar(opcoes.projeto).empty();
    e->pasta = temporaria ? pastaTemporariaDoRuntime("zerezi-runtime-chat-") : opcoes.projeto;
    if (temporaria) e->temporarias.push_back(e->pasta);
    std::error_code semPasta;
    if (!fs::is_directory(e->pasta, semPasta)) {
      erro = t("A pasta do projeto não existe neste aparelho.");
    } else {
      if (opcoes.modoCodigo) {
        auto foto = fotografarAntesDoTurnoLocal(e, opcoes);
        co_await std::move(foto);
      }
      const PedidoDeInvocacao p =
          pedidoDoTurnoLocal(*e, id, {.mensagens = mensagens, .modelo = modelo, .opcoes = opcoes, .system = system});
      const GrupoRuntimePosix::Inicio inicio = inicioDoRuntime(*e, p, temporaria);
      if (e->validarCofre) co_await e->validarCofre();
      e->grupo = GrupoRuntimePosix::iniciar(inicio);
      iniciado = true;
      vigiarSaidaDoGrupo(*e);
      if (e->validarCofre) co_await e->validarCofre();

      std::string ultimoModelo;
      for (;;) {
        auto ler = e->grupo->proximaLinha();
        std::optional<std::string> linha = co_await std::move(ler);
        if (!linha) break;
        std::string m = modeloReportado(id, *linha);
        // A lent tool's result shows before the text the tool wrote after it.
        if (e->ponte) {
          for (auto& r : e->ponte->retirarRespostas()) co_yield LlmEvent::acao(std::move(r));
        }
        if (auto d = leitor.interpretar(*linha)) co_yield LlmEvent::delta(std::move(*d));
        if (!m.empty()) ultimoModelo = std::move(m);
      }
      if (e->ponte) {
        for (auto& r : e->ponte->retirarRespostas()) co_yield LlmEvent::acao(std::move(r));
      }
      if (!ultimoModelo.empty() && aoRodarModeloDoRuntime()) aoRodarModeloDoRuntime()(perfil.id(), modelo, ultimoModelo);
      if (!ultimoModelo.empty()) co_yield LlmEvent::modeloReal(ultimoModelo);
      auto sair = e->grupo->aguardarSaida();
      const int codigo = co_await std::move(sair);
      auto concluir = concluirDoRuntime(e);
      const std::vector<AlteracaoArquivoRuntime> alteracoes = co_await std::move(concluir);
      fim.concluido = true;
      for (auto& a : acoesCapturadas(alteracoes, e->pasta)) co_yield LlmEvent::acao(std::move(a));
      if (codigo == 0) {
        if (opcoes.modoCodigo) {
          for (const auto& a : leitor.acoesDeComando()) co_yield LlmEvent::acao(a);
        }
        nlohmann::ordered_json uso;
        uso["zerezi_rodadas"] = 1;
        auto feito = LlmEvent::done(ValorJson(std::move(uso)));
        co_yield std::move(feito);
        co_return;
      }
      erro = curto(textoSeguroDoRuntime(mensagemDeFalha(id, e->grupo->erros(), codigo), e->ponte.get()));
    }
  } catch (const CheckpointRuntimeIncompleto&) {
    fim.concluido = true;
    erro = mensagemDoCheckpointIncompleto();
  } catch (...) {
    const std::exception_ptr x = std::current_exception();
    if (iniciado && e->antes && !fim.concluido) erro = mensagemDoCheckpointIncompleto();
    else erro = textoSeguroDoRuntime("Não consegui iniciar " + id + ": " + textoDaFalha(x), e->ponte.get());
  }
  if (erro) co_yield LlmEvent::error(std::move(*erro));
}

base::Tarefa<void> entregarAoCheckpoint(
    const std::function<base::Tarefa<void>(std::vector<ArquivoAlteradoPeloRuntime>)>& concluir,
    const std::vector<AlteracaoArquivoRuntime>& alteracoes) {
  if (!concluir) co_return;
  std::vector<ArquivoAlteradoPeloRuntime> lista;
  for (const auto& a : alteracoes) lista.push_back({a.caminho, a.antes, a.depois});
  // One more try: the undo of the whole turn depends on this record.
  for (int tentativa = 0; tentativa < 2; ++tentativa) {
    try {
      auto entregar = concluir(lista);
      co_await std::move(entregar);
      co_return;
    } catch (...) {
    }
  }
  throw CheckpointRuntimeIncompleto();
}

void instalarTurnoDoRuntimeOficial() {
  instalarModelosDoRuntimeOficial();
  RuntimeOficialTransport::instalarTurno([](std::vector<OutMessage> mensagens, std::string modelo, ChatOptions opcoes,
                                            ProviderProfile perfil, std::optional<std::string> system) {
    if (opcoes.modoPlano) {
      return turnoPlano(std::move(mensagens), std::move(modelo), std::move(opcoes), std::move(perfil),
                        std::move(system));
    }
    return turnoLocal(std::move(mensagens), std::move(modelo), std::move(opcoes), std::move(perfil),
                      std::move(system));
  });
}

} // namespace zerezi::runtime_oficial

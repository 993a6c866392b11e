#include "core/oficial/turno/turno_runtime_remoto.hpp"

#include <sys/random.h>

#include <deque>
#include <memory>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/checkpoints/foto_arquivos_runtime.hpp"
#include "core/oficial/processo/invocacao_runtime.hpp"
#include "core/oficial/turno/ponte_mcp_runtime.hpp"
#include "core/oficial/turno/ponte_remota_runtime.hpp"
#include "core/oficial/turno/prompt_runtime.hpp"
#include "core/oficial/turno/runtime_oficial.hpp"
#include "core/oficial/turno/turno_runtime_oficial.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "core/terminal/comando_no_terminal.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/transportes/llm_transport.hpp"
#include "textos/idioma.hpp"

namespace zerezi::runtime_oficial {

namespace {

constexpr const char* kMarcaDoGrupoRemoto = "zerezi-grupo:";
constexpr const char* kLugarDoPrompt = "__ZEREZI_PROMPT__";
constexpr std::size_t kTetoDosErrosRemotos = 65536;
constexpr gint64 kTempoTotalRemoto = gint64(2700) * G_USEC_PER_SEC;

std::string utf8DoServidor(std::string_view bytes) {
  gchar* v = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string r(v);
  g_free(v);
  return r;
}

std::vector<std::uint8_t> bytesDoTexto(const std::string& s) { return {s.begin(), s.end()}; }

// 24 random bytes from the kernel, as 48 lowercase hex digits.
std::string chaveDoPedidoRemoto() {
  unsigned char b[24];
  std::size_t feito = 0;
  while (feito < sizeof b) {
    const ssize_t n = getrandom(b + feito, sizeof b - feito, 0);
    if (n <= 0) throw std::runtime_error("sem números aleatórios");
    feito += static_cast<std::size_t>(n);
  }
  static const char* kHex = "0123456789abcdef";
  std::string r;
  for (unsigned char c : b) {
    r += kHex[c >> 4];
    r += kHex[c & 15];
  }
  return r;
}

// Everything a remote turn holds; outlives the turn's frame when the stream
// is dropped while the tool runs, so the tool still ends and its edits are
// still recorded.
struct EstadoDoTurnoRemoto {
  std::string id;
  std::string conversa;
  Terminal* terminal = nullptr;
  ClienteSsh* cliente = nullptr;
  // With the pointer: a new connection may reuse the old one's address.
  std::optional<std::chrono::system_clock::time_point> conectadoDesde;
  std::string host, usuario;
  int porta = 0;
  std::string projeto;
  ChatOptions::Passo validarCofre;
  ChatOptions::Passo encerrarFerramentas;
  std::function<base::Tarefa<void>(std::vector<ArquivoAlteradoPeloRuntime>)> concluirCheckpoint;

  std::unique_ptr<ClienteSftp> sftp;
  std::string pastaDoPedido;
  bool pastaFeita = false;
  std::string pastaDeAnexos;
  std::unique_ptr<PonteMcpDoRuntime> ponte;
  std::unique_ptr<PonteRemotaRuntime> remota;
  std::unique_ptr<CanalDeExecucao> execucao;
  std::string linha;

  std::deque<std::string> linhas;
  std::string resto;
  bool fimDaSaida = false;
  std::string erros;
  std::optional<int> grupo;
  std::shared_ptr<banco::Sinal> novidade;
  gint64 inicio = g_get_monotonic_time();
  gint64 ultimaAtividade = inicio;
  gint64 silencio = 300 * G_USEC_PER_SEC;
  bool estourou = false;

  bool iniciado = false;
  bool ferramentasEncerradas = false;
  std::shared_ptr<banco::Sinal> encerramento;
  bool encerradoLimpo = false;
  std::optional<FotoArquivosRuntime> antes;
  bool checkpointIniciado = false;
  bool limpo = false;

  void acordar() {
    if (auto s = std::exchange(novidade, nullptr)) s->disparar();
  }

  void receber(std::string_view bytes, bool doErro) {
    ultimaAtividade = g_get_monotonic_time();
    if (doErro) {
      const std::string texto = utf8DoServidor(bytes);
      if (erros.size() < kTetoDosErrosRemotos) erros += texto.substr(0, kTetoDosErrosRemotos - erros.size());
      return;
    }
    resto.append(bytes);
    for (std::size_t i; (i = resto.find('\n')) != std::string::npos;) {
      std::string l = resto.substr(0, i);
      resto.erase(0, i + 1);
      if (!l.empty() && l.back() == '\r') l.pop_back();
      // The wrapper's first line names the process group of the run.
      if (!grupo && l.rfind(kMarcaDoGrupoRemoto, 0) == 0) {
        int g = 0;
        for (char c : l.substr(std::string_view(kMarcaDoGrupoRemoto).size()))
          if (c >= '0' && c <= '9') g = g * 10 + (c - '0');
        if (g > 1) grupo = g;
        continue;
      }
      linhas.push_back(utf8DoServidor(l));
    }
    acordar();
  }

  void terminou() {
    if (!resto.empty()) linhas.push_back(utf8DoServidor(std::exchange(resto, {})));
    fimDaSaida = true;
    acordar();
  }

  // The terminal's connection now when it still reaches the same account of
  // the same server (a reconnection), for removing what the turn wrote.
  ClienteSsh* mesmaContaAgora() const {
    bool registrado = false;
    for (auto* t : Terminais::instance().todos()) registrado |= t == terminal;
    if (!registrado || !terminal->conectado() || terminal->destino != Destino::ssh || !terminal->servidor) return nullptr;
    const Servidor& s = *terminal->servidor;
    if (s.host != host || s.usuario != usuario || s.porta != porta) return nullptr;
    return terminal->clienteSsh();
  }

  // The connection the turn started on must still be the terminal's.
  bool mesmaConexao() const {
    bool registrado = false;
    for (auto* t : Terminais::instance().todos()) registrado |= t == terminal;
    return registrado && terminal->clienteSsh() == cliente && terminal->conectadoDesde == conectadoDesde &&
           terminal->conectado() && terminal->destino == Destino::ssh;
  }
};

using EstadoRemoto = std::shared_ptr<EstadoDoTurnoRemoto>;

base::Tarefa<void> conferirConexaoRemota(EstadoRemoto e) {
  if (e->validarCofre) {
    auto cofre = e->validarCofre();
    co_await std::move(cofre);
  }
  if (!e->mesmaConexao()) throw std::runtime_error(t("A proteção de arquivos está incompleta."));
}

base::Tarefa<std::optional<std::string>> proximaLinhaRemota(EstadoRemoto e) {
  while (e->linhas.empty() && !e->fimDaSaida) {
    auto s = std::make_shared<banco::Sinal>();
    e->novidade = s;
    auto espera = s->esperar();
    co_await espera;
  }
  if (e->linhas.empty()) co_return std::nullopt;
  std::string l = std::move(e->linhas.front());
  e->linhas.pop_front();
  co_return l;
}

// The SFTP channel, opened within 10 s; one that arrives after the wait was
// abandoned is closed on arrival.
struct AberturaSftpRemota {
  std::unique_ptr<ClienteSftp> canal;
  std::exception_ptr falha;
  bool chegou = false;
  bool abandonada = false;
  banco::Sinal pronto;
};

base::Tarefa<void> abrirSftpRemoto(std::shared_ptr<AberturaSftpRemota> a, ClienteSsh* cliente) {
  try {
    auto abrir = CacheSftpDaConversa::instance().abrirCanal(*cliente);
    a->canal = co_await std::move(abrir);
  } catch (...) {
    a->falha = std::current_exception();
  }
  a->chegou = true;
  if (a->abandonada && a->canal) a->canal->fechar();
  a->pronto.disparar();
}

base::Tarefa<void> prazoDoSftpRemoto(std::weak_ptr<AberturaSftpRemota> fraca) {
  auto espera = base::esperar(std::chrono::seconds(10));
  co_await espera;
  if (auto a = fraca.lock()) a->pronto.disparar();
}

base::Tarefa<std::unique_ptr<ClienteSftp>> abrirCanalSftpRemoto(ClienteSsh* cliente) {
  if (!CacheSftpDaConversa::instance().abrirCanal) throw std::runtime_error("o canal SFTP não está disponível");
  auto a = std::make_shared<AberturaSftpRemota>();
  base::disparar(abrirSftpRemoto(a, cliente), "canal SFTP do turno remoto");
  base::disparar(prazoDoSftpRemoto(a), "prazo do canal SFTP do turno remoto");
  {
    auto espera = a->pronto.esperar();
    co_await espera;
  }
  if (!a->chegou) {
    a->abandonada = true;
    throw std::runtime_error("o canal SFTP não abriu em 10 s");
  }
  if (a->falha) std::rethrow_exception(a->falha);
  co_return std::move(a->canal);
}

// Written through the turn's channel: a new file, owner-only, checked.
base::Tarefa<void> gravarRemoto(EstadoRemoto e, std::string caminho, std::string bytes) {
  auto antes = conferirConexaoRemota(e);
  co_await std::move(antes);
  auto criar = e->sftp->criarExclusivo(caminho, bytesDoTexto(bytes), 0600);
  co_await std::move(criar);
  auto depois = conferirConexaoRemota(e);
  co_await std::move(depois);
  auto ver = e->sftp->atributosSemSeguir(caminho);
  const AtributosSftp a = co_await std::move(ver);
  if (a.link() || a.tipo != AtributosSftp::Tipo::regular || !a.modo || *a.modo != 0600)
    throw std::runtime_error(t("A proteção de arquivos está incompleta."));
}

// The project on the server, walked over SFTP without following links,
// within the same ceilings as a local photograph.
base::Tarefa<FotoArquivosRuntime> fotografarRemoto(EstadoRemoto e) {
  const auto& lim = FotoArquivosRuntime::limites();
  FotoArquivosRuntime foto;
  std::size_t entradas = 0, total = 0;
  std::vector<std::pair<std::string, int>> pendentes{{"", 0}};
  while (!pendentes.empty()) {
    auto [rel, nivel] = pendentes.back();
    pendentes.pop_back();
    if (nivel > lim.profundidade) throw std::runtime_error("a pasta do projeto é funda demais para a fotografia");
    const std::string pasta = rel.empty() ? e->projeto : e->projeto + "/" + rel;
    auto listar = e->sftp->listar(pasta);
    std::vector<EntradaSftp> lista = co_await std::move(listar);
    for (auto& x : lista) {
      if (x.nome == "." || x.nome == ".." || x.nome.empty()) continue;
      const std::string r = rel.empty() ? x.nome : rel + "/" + x.nome;
      if (FotoArquivosRuntime::ignorar(r)) continue;
      if (++entradas > lim.entradas) throw std::runtime_error("o projeto tem entradas demais para a fotografia");
      const std::string caminho = e->projeto + "/" + r;
      AtributosSftp a;
      if (x.atributos) {
        a = *x.atributos;
      } else {
        auto ver = e->sftp->atributosSemSeguir(caminho);
        a = co_await std::move(ver);
      }
      if (a.link()) {
        foto.links[caminho] = "";
      } else if (a.pasta()) {
        pendentes.emplace_back(r, nivel + 1);
      } else if (a.tipo == AtributosSftp::Tipo::regular) {
        if (foto.conteudos.size() >= lim.arquivos) throw std::runtime_error("o projeto tem arquivos demais para a fotografia");
        auto ler = e->sftp->ler(caminho, lim.bytesPorArquivo + 1);
        const std::vector<std::uint8_t> bytes = co_await std::move(ler);
        if (bytes.size() > lim.bytesPorArquivo) throw std::runtime_error("um arquivo do projeto é grande demais: " + r);
        total += bytes.size();
        if (total > lim.bytesNoTotal) throw std::runtime_error("o projeto é grande demais para a fotografia");
        foto.conteudos.emplace_back(caminho, std::string(bytes.begin(), bytes.end()));
        if (a.modo) foto.modos[caminho] = *a.modo;
      } else {
        throw std::runtime_error("arquivo especial no projeto: " + r);
      }
    }
  }
  co_return foto;
}

// Ends the run on the server once per turn: the lent tools first, then the
// whole process group, checked; answers whether nothing of it is left.
base::Tarefa<bool> encerrarRemoto(EstadoRemoto e) {
  if (e->encerramento) {
    auto s = e->encerramento;
    auto espera = s->esperar();
    co_await espera;
    co_return e->encerradoLimpo;
  }
  auto sinal = std::make_shared<banco::Sinal>();
  e->encerramento = sinal;
  bool limpo = true;
  if (!e->ferramentasEncerradas && e->encerrarFerramentas) {
    e->ferramentasEncerradas = true;
    try {
      auto fechar = e->encerrarFerramentas();
      co_await std::move(fechar);
    } catch (...) {
      limpo = false;
    }
  }
  if (e->grupo && e->mesmaConexao()) {
    try {
      auto rodar = e->cliente->executarComStatus(comandoParaEncerrarGrupoRemoto(*e->grupo));
      const SaidaDaExecucao r = co_await std::move(rodar);
      if (r.status != 0 || r.saida.find("vivo") != std::string::npos) limpo = false;
    } catch (...) {
      limpo = false;
    }
  } else if (e->iniciado) {
    limpo = false;
  }
  if (e->execucao && !e->fimDaSaida) {
    e->execucao->sinalizar("TERM");
    e->execucao->encerrar();
  }
  e->encerradoLimpo = limpo;
  sinal->disparar();
  co_return limpo;
}

std::vector<RespostaFerramenta> acoesDoTurnoRemoto(const std::vector<AlteracaoArquivoRuntime>& alteracoes,
                                                   const std::string& projeto) {
  std::vector<RespostaFerramenta> r;
  for (const auto& a : alteracoes) {
    RespostaFerramenta x;
    x.id = "runtime-file-" + std::to_string(r.size());
    std::string rel = a.caminho;
    if (rel.rfind(projeto + "/", 0) == 0) rel = rel.substr(projeto.size() + 1);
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

// After the run: the group ended, the project photographed again and the
// changes handed to the turn's checkpoint (two tries).
base::Tarefa<std::vector<AlteracaoArquivoRuntime>> concluirRemoto(EstadoRemoto e) {
  auto encerrar = encerrarRemoto(e);
  const bool limpo = co_await std::move(encerrar);
  if (!e->antes) {
    if (!limpo) throw CheckpointRuntimeIncompleto();
    co_return std::vector<AlteracaoArquivoRuntime>{};
  }
  e->checkpointIniciado = true;
  if (!limpo) throw CheckpointRuntimeIncompleto();
  std::vector<AlteracaoArquivoRuntime> alteracoes;
  try {
    auto conferir = conferirConexaoRemota(e);
    co_await std::move(conferir);
    auto fotografar = fotografarRemoto(e);
    const FotoArquivosRuntime depois = co_await std::move(fotografar);
    auto conferirDepois = conferirConexaoRemota(e);
    co_await std::move(conferirDepois);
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

// Bridges closed, everything written on the server removed, the channel
// closed; failures here are ignored.
base::Tarefa<void> limparRemoto(EstadoRemoto e) {
  if (e->limpo) co_return;
  e->limpo = true;
  if (e->remota) e->remota->fechar();
  e->remota.reset();
  if (e->ponte) e->ponte->fechar();
  e->ponte.reset();
  std::string apagar;
  if (e->pastaFeita) apagar += " " + aspasDeShell(e->pastaDoPedido);
  if (!e->pastaDeAnexos.empty()) apagar += " " + aspasDeShell(e->pastaDeAnexos);
  ClienteSsh* cliente = e->mesmaConexao() ? e->cliente : e->mesmaContaAgora();
  if (!apagar.empty() && cliente) {
    try {
      auto rodar = cliente->executarComStatus("rm -rf --" + apagar);
      co_await std::move(rodar);
    } catch (...) {
    }
  }
  if (e->sftp) e->sftp->fechar();
  e->sftp.reset();
  e->execucao.reset();
}

base::Tarefa<void> concluirRemotoDepoisDoCorte(EstadoRemoto e) {
  try {
    auto concluir = concluirRemoto(e);
    co_await std::move(concluir);
  } catch (...) {
  }
  auto limpar = limparRemoto(e);
  co_await std::move(limpar);
}

// However the frame ends, the run on the server ends too; a turn dropped
// while the tool ran still records what it changed, on its own task.
struct FimDoTurnoRemoto {
  EstadoRemoto e;
  ~FimDoTurnoRemoto() {
    if (e->limpo) return;
    if (e->iniciado && !e->checkpointIniciado) {
      base::disparar(concluirRemotoDepoisDoCorte(e), "fim do turno remoto do runtime oficial");
    } else {
      base::disparar(limparRemoto(e), "limpeza do turno remoto do runtime oficial");
    }
  }
};

// The time watch: 45 minutes in all, and the silence the command allows.
// It holds the turn weakly, so a finished turn is never kept by it.
base::Tarefa<void> vigiarTempoRemoto(std::weak_ptr<EstadoDoTurnoRemoto> fraco) {
  for (;;) {
    auto espera = base::esperar(std::chrono::seconds(1));
    co_await espera;
    EstadoRemoto e = fraco.lock();
    if (!e || e->fimDaSaida || e->encerramento) co_return;
    const gint64 agora = g_get_monotonic_time();
    if (agora - e->inicio > kTempoTotalRemoto || agora - e->ultimaAtividade > e->silencio) {
      e->estourou = true;
      auto encerrar = encerrarRemoto(e);
      co_await std::move(encerrar);
      co_return;
    }
  }
}

std::string textoSeguroRemoto(std::string texto, const PonteMcpDoRuntime* ponte) {
  if (ponte && !ponte->token().empty()) {
    for (std::size_t i; (i = texto.find(ponte->token())) != std::string::npos;)
      texto.replace(i, ponte->token().size(), "[chave removida]");
  }
  return RedatorDeSegredos::sanitizarDiagnostico(texto);
}

std::string motivoRemoto(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "falha";
  }
}

EstadoRemoto estadoDoTurnoRemoto(const ChatOptions& opcoes, const ProviderProfile& perfil) {
  auto e = std::make_shared<EstadoDoTurnoRemoto>();
  e->id = base::minusculasAscii(base::aparar(perfil.runtimeId));
  e->conversa = opcoes.conversationId;
  e->projeto = base::aparar(opcoes.projeto);
  while (e->projeto.size() > 1 && e->projeto.back() == '/') e->projeto.pop_back();
  e->validarCofre = opcoes.validarCofre;
  e->encerrarFerramentas = opcoes.encerrarFerramentas;
  e->concluirCheckpoint = opcoes.concluirCheckpoint;

  e->terminal = Terminais::instance().existente(e->conversa);
  e->cliente = e->terminal ? e->terminal->clienteSsh() : nullptr;
  if (e->terminal) e->conectadoDesde = e->terminal->conectadoDesde;
  if (e->terminal && e->terminal->servidor) {
    e->host = e->terminal->servidor->host;
    e->usuario = e->terminal->servidor->usuario;
    e->porta = e->terminal->servidor->porta;
  }
  return e;
}

// Makes the request's private folder on the server; gives back the request's
// key, which also names the attachments' folder.
base::Tarefa<std::string> abrirPastaDoPedido(EstadoRemoto e) {
  // The turn's file protection was reviewed by the caller
  // (validarRevisaoDoRuntime); the project must still be the turn's.
  if (e->validarCofre) {
    auto cofre = e->validarCofre();
    co_await std::move(cofre);
  }
  if (e->projeto.empty() || e->projeto[0] != '/') throw std::runtime_error("a pasta do projeto no servidor não é absoluta");

  std::string chave = chaveDoPedidoRemoto();
  e->pastaDoPedido = "/tmp/zerezi-runtime-" + chave;

  auto conferir = conferirConexaoRemota(e);
  co_await std::move(conferir);
  auto abrir = abrirCanalSftpRemoto(e->cliente);
  e->sftp = co_await std::move(abrir);
  auto conferirCanal = conferirConexaoRemota(e);
  co_await std::move(conferirCanal);

  // mkdir fails when the folder exists; the mode is checked after.
  auto mkdir = e->cliente->executarComStatus("umask 077 && mkdir -m 700 -- " + aspasDeShell(e->pastaDoPedido));
  const SaidaDaExecucao feita = co_await std::move(mkdir);
  if (feita.status != 0) throw std::runtime_error("não criei a pasta do pedido: " + base::aparar(feita.erros));
  e->pastaFeita = true;
  auto ver = e->sftp->atributosSemSeguir(e->pastaDoPedido);
  const AtributosSftp pasta = co_await std::move(ver);
  if (!pasta.pasta() || pasta.link() || !pasta.modo || *pasta.modo != 0700)
    throw std::runtime_error(t("A proteção de arquivos está incompleta."));
  co_return chave;
}

base::Tarefa<void> fotografarAntesDoTurnoRemoto(EstadoRemoto e, const ChatOptions& opcoes) {
  auto antes = conferirConexaoRemota(e);
  co_await std::move(antes);
  auto fotografar = fotografarRemoto(e);
  e->antes = co_await std::move(fotografar);
  auto conferirFoto = conferirConexaoRemota(e);
  co_await std::move(conferirFoto);
  auto preparar = opcoes.prepararCheckpoint(e->antes->conteudos);
  co_await std::move(preparar);
}

// What the tool is asked: the invocation and the prompt it reads.
struct PedidoRemoto {
  PedidoDeInvocacao p;
  std::string texto;
};

struct EntradaDoPedidoRemoto {
  const std::vector<OutMessage>& mensagens;
  const std::string& modelo;
  const ChatOptions& opcoes;
  const std::optional<std::string>& system;
  const std::string& chave;
};

// The turn's images go to the server as files; claude reads them inline.
base::Tarefa<void> enviarImagensRemotas(EstadoRemoto e, const SelecaoDeImagens& selecao, const std::string& chave,
                                        PedidoRemoto& pedido) {
  const std::string& id = e->id;
  PedidoDeInvocacao& p = pedido.p;
  if (id == "claude") {
    for (const auto& i : selecao.imagens) p.emLinha.push_back({i.base64, i.mime});
  } else if (!selecao.imagens.empty()) {
    // gemini reads @paths inside its folder; the photographs leave these out.
    std::string destino = e->pastaDoPedido;
    if (id == "gemini") {
      e->pastaDeAnexos = e->projeto + "/.zerezi-anexos-" + chave;
      auto anexos = e->cliente->executarComStatus("umask 077 && mkdir -m 700 -- " + aspasDeShell(e->pastaDeAnexos));
      const SaidaDaExecucao r = co_await std::move(anexos);
      if (r.status != 0) throw std::runtime_error("não criei a pasta dos anexos");
      destino = e->pastaDeAnexos;
    }
    std::string linhasDeImagem;
    for (std::size_t k = 0; k < selecao.imagens.size(); ++k) {
      const auto& i = selecao.imagens[k];
      const std::string nome = "imagem-" + std::to_string(k) + "." + extensaoDeImagem(i.mime);
      gsize n = 0;
      guchar* d = g_base64_decode(i.base64.c_str(), &n);
      std::string bytes(reinterpret_cast<const char*>(d), n);
      g_free(d);
      auto gravar = gravarRemoto(e, destino + "/" + nome, std::move(bytes));
      co_await std::move(gravar);
      if (id == "gemini") linhasDeImagem += (k ? "\n@" : "@") + (".zerezi-anexos-" + chave + "/" + nome);
      else p.imagens.push_back(destino + "/" + nome);
    }
    if (!linhasDeImagem.empty()) pedido.texto += "\n\n" + linhasDeImagem;
  }
}

base::Tarefa<PedidoRemoto> montarPedidoRemoto(EstadoRemoto e, EntradaDoPedidoRemoto entrada) {
  const std::string& id = e->id;
  const ChatOptions& opcoes = entrada.opcoes;
  PedidoRemoto pedido;
  PedidoDeInvocacao& p = pedido.p;
  p.id = id;
  p.modelo = entrada.modelo;
  p.pasta = e->projeto;
  p.acessoCompleto = opcoes.acessoCompleto;
  p.modoCodigo = opcoes.modoCodigo && !opcoes.modoPlano;
  p.aprovarEdicoes = opcoes.aprovarAntesDeGravar;
  p.raciocinio = opcoes.thinking;
  const std::string instrucao = systemComAprovacao(entrada.system, opcoes.modoCodigo, opcoes.aprovarAntesDeGravar);
  SelecaoDeImagens selecao;
  if (runtimeOficialRecebeImagem(id)) {
    selecao = imagensDoTurno(entrada.mensagens);
    pedido.texto = prompt(entrada.mensagens, instrucao, selecao.naoEnviadas, selecao.rotulos);
  } else {
    pedido.texto = prompt(entrada.mensagens, instrucao, contarImagens(entrada.mensagens), {});
  }
  auto imagens = enviarImagensRemotas(e, selecao, entrada.chave, pedido);
  co_await std::move(imagens);
  co_return pedido;
}

// The lent tools: the bridge here, reached from the server only through
// a listener on the server's loopback that rides this connection. Gives back
// what the command line needs before the tool's name.
base::Tarefa<std::string> abrirPonteRemota(EstadoRemoto e, const ChatOptions& opcoes, PedidoDeInvocacao& p) {
  const std::string& id = e->id;
  std::string prefixo;
  // Opened as the local turn opens its own: the servers' tools, and the file
  // tools the tool must write through when writing waits for approval.
  auto antesDaPonte = conferirConexaoRemota(e);
  co_await std::move(antesDaPonte);
  e->ponte = abrirPonteDoTurno(id, opcoes);
  if (e->ponte) {
    const auto locais = e->ponte->servidores();
    auto conferirPonte = conferirConexaoRemota(e);
    co_await std::move(conferirPonte);
    auto remota = PonteRemotaRuntime::abrir(*e->cliente, locais.empty() ? 0 : portaDoEndereco(locais[0].endereco));
    e->remota = co_await std::move(remota);
    for (const auto& s : locais) p.servidores.push_back({s.nome, e->remota->urlDe(s.endereco)});
    if (id == "codex") {
      const std::string arquivo = e->pastaDoPedido + "/token";
      auto gravar = gravarRemoto(e, arquivo, e->ponte->token());
      co_await std::move(gravar);
      // The token is read from its file by the shell, never written on the line.
      prefixo = "ZEREZI_PONTE_MCP_TOKEN=\"$(cat " + aspasDeShell(arquivo) + ")\" ";
    } else if (id == "claude") {
      p.configuracaoMcp = e->pastaDoPedido + "/mcp.json";
      auto gravar = gravarRemoto(e, p.configuracaoMcp, configuracaoMcpDoClaude(p.servidores, e->ponte->token()));
      co_await std::move(gravar);
      prefixo = "MCP_TOOL_TIMEOUT=900000 ";
    }
  }
  co_return prefixo;
}

// Writes the prompt to the request's file and sets the command line and the
// silence it is allowed.
base::Tarefa<void> escreverLinhaRemota(EstadoRemoto e, PedidoRemoto& pedido, const std::string& prefixo) {
  PedidoDeInvocacao& p = pedido.p;
  const std::string& texto = pedido.texto;
  const std::string arquivo = e->pastaDoPedido + "/pedido";
  p.prompt = texto;
  const std::optional<std::string> entrada = entradaDoRuntime(p);
  p.prompt = kLugarDoPrompt;
  const std::vector<std::string> argumentos = argumentosDeExecucao(p);
  auto gravarPedido = gravarRemoto(e, arquivo, entrada ? *entrada : texto);
  co_await std::move(gravarPedido);

  std::string palavras = aspasDeShell(comando(e->id));
  for (const auto& a : argumentos) {
    if (a == kLugarDoPrompt) {
      if (!entrada) palavras += " \"$(cat " + aspasDeShell(arquivo) + ")\"";
      continue;
    }
    palavras += " " + aspasDeShell(a);
  }
  e->linha = "cd " + aspasDeShell(e->projeto) + " && " + prefixo + palavras;
  if (entrada) e->linha += " < " + aspasDeShell(arquivo);
  // The prompt never stands on the line: the silence allowed is the tool's, not a syntax check's.
  const auto& limites = e->terminal->limites;
  e->silencio = std::chrono::duration_cast<std::chrono::microseconds>(
                    limites.silencio ? limites.silencio(e->linha) : silencioMaximoParaComando(e->linha))
                    .count();
}

base::Tarefa<void> iniciarExecucaoRemota(EstadoRemoto e) {
  auto permissao = Permissoes::instance().exigirComando(e->terminal->capacidade(), e->linha);
  co_await std::move(permissao);

  auto antesDeIniciar = conferirConexaoRemota(e);
  co_await std::move(antesDeIniciar);
  // The login shell of an exec request leads its own process group (sshd
  // starts it in a new session); its first line tells which, so the stop
  // reaches everything the tool started.
  const std::string envolvida = "printf '" + std::string(kMarcaDoGrupoRemoto) + "%s\\n' \"$$\"; " + e->linha;
  auto iniciar = e->cliente->abrirExecucao(envolvida);
  e->execucao = co_await std::move(iniciar);
  e->iniciado = true;
  std::weak_ptr<EstadoDoTurnoRemoto> fraco = e;
  e->execucao->aoReceber = [fraco](std::string_view bytes, bool doErro) {
    if (auto x = fraco.lock()) x->receber(bytes, doErro);
  };
  e->execucao->aoTerminar = [fraco] {
    if (auto x = fraco.lock()) x->terminou();
  };
  e->inicio = e->ultimaAtividade = g_get_monotonic_time();
  base::disparar(vigiarTempoRemoto(e), "tempo do turno remoto do runtime oficial");
  auto nota = Permissoes::instance().anotar(e->terminal->capacidade(), "cliente oficial remoto", "executado pela IA");
  co_await std::move(nota);
  auto conferirInicio = conferirConexaoRemota(e);
  co_await std::move(conferirInicio);
}

// What the turn reports after the tool's output ended: its edits, the
// bridge's last answers and commands into `depois`; its verdict returned.
struct SaidaLidaRemota {
  const LeitorDaSaida& leitor;
  const std::string& ultimoModelo;
  bool modoCodigo = false;
};

LlmEvent resultadoDoTurnoRemoto(EstadoDoTurnoRemoto& e, const std::vector<AlteracaoArquivoRuntime>& alteracoes,
                                SaidaLidaRemota lida, std::vector<LlmEvent>& depois) {
  const std::string& id = e.id;
  for (auto& a : acoesDoTurnoRemoto(alteracoes, e.projeto)) depois.push_back(LlmEvent::acao(std::move(a)));
  if (e.ponte) {
    for (auto& r : e.ponte->retirarRespostas()) depois.push_back(LlmEvent::acao(std::move(r)));
  }
  if (lida.modoCodigo) {
    for (const auto& a : lida.leitor.acoesDeComando()) depois.push_back(LlmEvent::acao(a));
  }
  if (!lida.ultimoModelo.empty()) depois.push_back(LlmEvent::modeloReal(lida.ultimoModelo));
  const std::optional<int> status = e.execucao->status();
  if (e.estourou) return LlmEvent::error(t("O cliente remoto ultrapassou o tempo seguro."));
  if (!status || *status != 0) {
    std::string m = base::aparar(e.erros);
    if (m.empty()) m = id + " encerrou com erro no servidor.";
    return LlmEvent::error(curto(textoSeguroRemoto(diagnosticarErro(id, m), e.ponte.get())));
  }
  if (lida.leitor.textoMostrado().empty()) return LlmEvent::error(t("O cliente remoto não retornou uma resposta legível."));
  nlohmann::ordered_json uso;
  uso["zerezi_rodadas"] = 1;
  return LlmEvent::done(ValorJson(std::move(uso)));
}

LlmEvent falhaDoTurnoRemoto(EstadoDoTurnoRemoto& e, std::exception_ptr x) {
  try {
    std::rethrow_exception(x);
  } catch (const CheckpointRuntimeIncompleto&) {
    e.checkpointIniciado = true;
    return LlmEvent::error(std::string(CheckpointRuntimeIncompleto::kCodigo) + ": " +
                           t("A confirmação do checkpoint falhou. A execução não será repetida automaticamente."));
  } catch (...) {
  }
  if (e.iniciado && e.antes && !e.checkpointIniciado) {
    return LlmEvent::error(std::string(CheckpointRuntimeIncompleto::kCodigo) + ": " +
                           t("A confirmação do checkpoint falhou. A execução não será repetida automaticamente."));
  }
  return LlmEvent::error(
      textoSeguroRemoto(std::string(t("Não consegui executar o cliente no servidor.")) + ": " + motivoRemoto(x), e.ponte.get()));
}

// A failure after the start still ends the run and records its edits, ahead
// of what the turn had already gathered.
base::Tarefa<void> concluirDepoisDaFalhaRemota(EstadoRemoto e, std::vector<LlmEvent>& depois) {
  try {
    auto concluir = concluirRemoto(e);
    const auto alteracoes = co_await std::move(concluir);
    std::vector<LlmEvent> arquivos;
    for (auto& a : acoesDoTurnoRemoto(alteracoes, e->projeto)) arquivos.push_back(LlmEvent::acao(std::move(a)));
    depois.insert(depois.begin(), std::make_move_iterator(arquivos.begin()), std::make_move_iterator(arquivos.end()));
  } catch (...) {
  }
}

} // namespace

std::string recadoProjetoNoutraMaquina(const std::string& pasta, const std::string& id) {
  return "Este projeto está em outra máquina (" + pasta + ") e o motor " + id +
         " roda aqui, no seu aparelho — ele não alcança essa pasta. Para trabalhar nela, use o Zerezi ou o Brenlo "
         "Coder, que agem pelas ferramentas do aplicativo.";
}

std::string comandoParaEncerrarGrupoRemoto(int grupo) {
  // A zombie is not a survivor: where ps exists it tells them apart.
  const std::string script =
      "g=" + std::to_string(grupo) +
      "; vivo() { if command -v ps >/dev/null 2>&1; then ps -e -o pgid= -o stat= | "
      "awk -v g=\"$g\" '$1==g && $2 !~ /^Z/ {f=1} END {exit !f}'; else kill -s 0 -- -\"$g\" 2>/dev/null; fi; }; "
      "kill -s TERM -- -\"$g\" 2>/dev/null; i=0; while vivo; do i=$((i+1)); "
      "if [ \"$i\" -eq 20 ]; then kill -s KILL -- -\"$g\" 2>/dev/null; fi; "
      "if [ \"$i\" -ge 50 ]; then echo vivo; exit 0; fi; sleep 0.1; done";
  return "sh -c " + aspasDeShell(script);
}

base::Fluxo<LlmEvent> turnoRemoto(std::vector<OutMessage> mensagens, std::string modelo, ChatOptions opcoes,
                                  ProviderProfile perfil, std::optional<std::string> system) {
  auto e = estadoDoTurnoRemoto(opcoes, perfil);
  const std::string& id = e->id;
  if (!e->terminal || !e->terminal->conectado() || e->terminal->destino != Destino::ssh || !e->cliente) {
    e->limpo = true;
    auto recado = LlmEvent::error(recadoProjetoNoutraMaquina(e->projeto, id));
    co_yield std::move(recado);
    co_return;
  }
  FimDoTurnoRemoto fim{e};
  std::optional<LlmEvent> final;
  std::vector<LlmEvent> depois;
  try {
    auto pasta = abrirPastaDoPedido(e);
    const std::string chave = co_await std::move(pasta);
    if (opcoes.modoCodigo && opcoes.prepararCheckpoint) {
      auto foto = fotografarAntesDoTurnoRemoto(e, opcoes);
      co_await std::move(foto);
    }
    auto montar = montarPedidoRemoto(e, {.mensagens = mensagens, .modelo = modelo, .opcoes = opcoes, .system = system, .chave = chave});
    PedidoRemoto pedido = co_await std::move(montar);
    auto ponte = abrirPonteRemota(e, opcoes, pedido.p);
    const std::string prefixo = co_await std::move(ponte);
    auto escrever = escreverLinhaRemota(e, pedido, prefixo);
    co_await std::move(escrever);
    auto iniciar = iniciarExecucaoRemota(e);
    co_await std::move(iniciar);

    LeitorDaSaida leitor(id);
    std::string ultimoModelo;
    for (;;) {
      auto ler = proximaLinhaRemota(e);
      std::optional<std::string> linha = co_await std::move(ler);
      if (!linha) break;
      std::string m = modeloReportado(id, *linha);
      if (!m.empty()) ultimoModelo = std::move(m);
      if (e->ponte) {
        for (auto& r : e->ponte->retirarRespostas()) co_yield LlmEvent::acao(std::move(r));
      }
      if (auto d = leitor.interpretar(*linha)) co_yield LlmEvent::delta(std::move(*d));
    }
    auto concluir = concluirRemoto(e);
    const std::vector<AlteracaoArquivoRuntime> alteracoes = co_await std::move(concluir);
    final = resultadoDoTurnoRemoto(*e, alteracoes, {.leitor = leitor, .ultimoModelo = ultimoModelo, .modoCodigo = opcoes.modoCodigo}, depois);
  } catch (...) {
    final = falhaDoTurnoRemoto(*e, std::current_exception());
  }
  if (e->iniciado && !e->encerramento) {
    auto concluir = concluirDepoisDaFalhaRemota(e, depois);
    co_await std::move(concluir);
  }
  auto limpar = limparRemoto(e);
  co_await std::move(limpar);
  for (auto& d : depois) co_yield std::move(d);
  if (final) co_yield std::move(*final);
}

} // namespace zerezi::runtime_oficial

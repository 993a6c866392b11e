#include "core/oficial/conta/atualizador_de_provedores.hpp"

#include <glib.h>

#include <chrono>
#include <cstdlib>

#include "core/oficial/conta/conta_do_runtime.hpp"
#include "core/oficial/conta/versoes_do_runtime.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::int64_t kUmDiaMs = 86'400'000;
constexpr const char* kChaveAutomatico = "provedores_atualizar_auto";
constexpr const char* kChaveConferido = "provedores_conferido_em";

std::string caminhoDoAtualizador(const std::string& id) {
  const std::string exe = RuntimeOficial::executavel(id);
  gchar* c = exe.empty() ? nullptr : g_find_program_in_path(exe.c_str());
  std::string r = c ? c : "";
  g_free(c);
  return r;
}

} // namespace

std::string nomeDoClienteOficial(std::string_view id) {
  if (id == "codex") return "Codex";
  if (id == "claude") return "Claude Code";
  if (id == "gemini") return "Gemini CLI";
  if (id == "copilot") return "Copilot CLI";
  if (id == "qwen" || id.starts_with("qwen-")) return "Qwen Code";
  if (id == "muse") return "Muse Code";
  return std::string(id);
}

AtualizadorDeProvedores& AtualizadorDeProvedores::instance() {
  static AtualizadorDeProvedores a;
  return a;
}

AtualizadorDeProvedores::~AtualizadorDeProvedores() { dispose(); }

std::int64_t AtualizadorDeProvedores::agoraMs() const {
  if (agora) return agora();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void AtualizadorDeProvedores::iniciar(Store& store) {
  if (iniciado_) return;
  iniciado_ = true;
  store_.usar(store);
  // Off until the person turns it on: an update runs someone else's code.
  automatico_ = store.pronto() && store.preferencias().booleano(kChaveAutomatico).value_or(false);
  base::disparar(conferirTodos(true), "conferir os clientes oficiais");
  temporizador_ = g_timeout_add_seconds(
      3600,
      +[](gpointer p) -> gboolean {
        base::disparar(static_cast<AtualizadorDeProvedores*>(p)->tique(), "conferir os clientes oficiais");
        return G_SOURCE_CONTINUE;
      },
      this);
}

void AtualizadorDeProvedores::dispose() {
  if (temporizador_) g_source_remove(temporizador_);
  temporizador_ = 0;
}

std::vector<std::string> AtualizadorDeProvedores::runtimesEmUso() const {
  std::vector<std::string> r;
  std::set<std::string> vistos;
  if (!emUso) return r;
  for (const auto& id : emUso()) {
    if (id.empty() || !pacoteNpmOficial(id)) continue;
    if (vistos.insert(RuntimeOficial::executavel(id)).second) r.push_back(id);
  }
  return r;
}

EstadoAtualizacaoProvedor AtualizadorDeProvedores::estadoDe(const std::string& id) const {
  auto it = estados_.find(RuntimeOficial::executavel(id));
  return it == estados_.end() ? EstadoAtualizacaoProvedor{} : it->second;
}

void AtualizadorDeProvedores::por(const std::string& id, EstadoAtualizacaoProvedor e) {
  estados_[RuntimeOficial::executavel(id)] = std::move(e);
  notifyListeners();
}

base::Tarefa<EstadoAtualizacaoProvedor> AtualizadorDeProvedores::conferir(std::string id) {
  const std::string nome = RuntimeOficial::executavel(id);
  // One check per program at a time; a second caller gets the last known state.
  if (!conferenciasEmCurso_.insert(nome).second) co_return estadoDe(id);
  VerificacaoDeVersao v;
  try {
    auto verificacao = conferirVersao(id);
    v = co_await std::move(verificacao);
  } catch (...) {
    conferenciasEmCurso_.erase(nome);
    throw;
  }
  conferenciasEmCurso_.erase(nome);
  EstadoAtualizacaoProvedor e = estadoDe(id);
  e.instalada = v.instalada;
  e.ultima = v.ultima;
  e.disponivel = v.atualizacaoDisponivel;
  por(id, e);
  co_return e;
}

base::Tarefa<ResultadoAtualizacaoRuntime> AtualizadorDeProvedores::atualizar(std::string id, ConfirmarComando confirmar,
                                                                             bool silencioso) {
  const std::string nome = nomeDoClienteOficial(id);
  if (ocupado && ocupado(id)) {
    ResultadoAtualizacaoRuntime r;
    r.mensagem = "Há uma conversa usando este provedor agora. Atualize quando ela terminar.";
    if (!silencioso) {
      EstadoAtualizacaoProvedor e = estadoDe(id);
      e.erro = r.mensagem;
      por(id, e);
    }
    co_return r;
  }
  if (silencioso) {
    // Unattended, only the package manager the tool came from.
    const std::string caminho = caminhoDoAtualizador(id);
    char* real = caminho.empty() ? nullptr : realpath(caminho.c_str(), nullptr);
    const std::string verdadeiro = real ? real : caminho;
    free(real);
    if (caminho.empty() || origemDoCliente(verdadeiro) != OrigemDoCliente::npm) {
      ResultadoAtualizacaoRuntime r;
      r.mensagem = "Cliente sem atualização automática: " + id;
      r.passoManual = passoManualDeAtualizacao(id, caminho);
      co_return r;
    }
    confirmar = [](std::string) -> base::Tarefa<bool> { co_return true; };
  }
  {
    EstadoAtualizacaoProvedor e = estadoDe(id);
    e.atualizando = true;
    e.erro.clear();
    e.linha.clear();
    por(id, e);
  }
  auto execucao = atualizarRuntime(id, std::move(confirmar), [this, id](const std::string& linha) {
    EstadoAtualizacaoProvedor e = estadoDe(id);
    e.linha = linha;
    por(id, e);
  });
  ResultadoAtualizacaoRuntime r = co_await std::move(execucao);
  auto verificacao = conferirVersao(id);
  const VerificacaoDeVersao v = co_await std::move(verificacao);
  EstadoAtualizacaoProvedor e;
  e.instalada = v.instalada.empty() ? r.versaoDepois : v.instalada;
  e.ultima = v.ultima;
  e.disponivel = v.atualizacaoDisponivel && !r.ok;
  e.erro = r.ok ? "" : r.mensagem;
  e.passoManual = r.ok ? "" : r.passoManual;
  por(id, e);
  if (r.ok && r.versaoDepois != r.versaoAntes && aviso) {
    aviso(nome + " " + t("atualizado para") + " " + r.versaoDepois);
  }
  if (!r.ok && silencioso && aviso) {
    aviso(std::string(t("Não consegui atualizar o")) + " " + nome + ". " +
          t("Veja o passo manual em Ajustes › Provedores."));
  }
  // A new version may offer other models.
  if (r.ok && aoAtualizar) aoAtualizar(id);
  co_return r;
}

base::Tarefa<void> AtualizadorDeProvedores::conferirTodos(bool comAtualizacao) {
  if (conferindo_) co_return;
  conferindo_ = true;
  notifyListeners();
  try {
    for (const auto& id : runtimesEmUso()) {
      auto leitura = conferir(id);
      const EstadoAtualizacaoProvedor e = co_await std::move(leitura);
      if (comAtualizacao && automatico_ && e.disponivel && !(ocupado && ocupado(id))) {
        auto atualizacao = atualizar(id, nullptr, true);
        co_await std::move(atualizacao);
      }
    }
  } catch (...) {
    conferindo_ = false;
    notifyListeners();
    throw;
  }
  if (store_.entregue() && store_->pronto()) {
    try {
      auto gravacao = store_->preferencias().gravar(kChaveConferido, agoraMs());
      co_await std::move(gravacao);
    } catch (const std::exception&) {
    }
  }
  conferindo_ = false;
  notifyListeners();
}

base::Tarefa<void> AtualizadorDeProvedores::atualizarTodos(ConfirmarComando confirmar) {
  for (const auto& id : runtimesEmUso()) {
    EstadoAtualizacaoProvedor e = estadoDe(id);
    if (e.ultima.empty()) {
      auto leitura = conferir(id);
      e = co_await std::move(leitura);
    }
    if (!e.disponivel) continue;
    auto atualizacao = atualizar(id, confirmar);
    co_await std::move(atualizacao);
  }
}

base::Tarefa<void> AtualizadorDeProvedores::definirAutomatico(bool valor) {
  automatico_ = valor;
  notifyListeners();
  if (store_.entregue() && store_->pronto()) {
    try {
      auto gravacao = store_->preferencias().gravar(kChaveAutomatico, valor);
      co_await std::move(gravacao);
    } catch (const std::exception&) {
    }
  }
  if (valor) base::disparar(conferirTodos(true), "conferir os clientes oficiais");
}

base::Tarefa<void> AtualizadorDeProvedores::tique() {
  const std::int64_t ultimo =
      store_.entregue() && store_->pronto() ? store_->preferencias().inteiro(kChaveConferido).value_or(0) : 0;
  if (agoraMs() - ultimo < kUmDiaMs) co_return;
  try {
    auto passe = conferirTodos(true);
    co_await std::move(passe);
  } catch (const std::exception&) {
    // The next tick tries again.
  }
}

} // namespace zerezi

#include "core/projetos/estado_pasta_projeto.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

// ---- EstadoDaPasta ----

std::optional<EstadoDaPasta> EstadoDaPasta::fromJson(const nlohmann::json& valor) {
  if (!valor.is_object()) return std::nullopt;
  auto v = valor.find("verificada_em");
  if (v == valor.end() || !v->is_number_integer()) return std::nullopt;
  EstadoDaPasta e;
  e.verificadaEm = v->get<std::int64_t>();
  if (e.verificadaEm <= 0) return std::nullopt;
  auto a = valor.find("ausente_desde");
  if (a != valor.end() && !a->is_null()) {
    if (!a->is_number_integer()) return std::nullopt;
    auto desde = a->get<std::int64_t>();
    if (desde < 1 || desde > e.verificadaEm) return std::nullopt;
    e.ausenteDesde = desde;
  }
  return e;
}

nlohmann::json EstadoDaPasta::toJson() const {
  nlohmann::json j = {{"verificada_em", verificadaEm}};
  if (ausenteDesde) j["ausente_desde"] = *ausenteDesde;
  return j;
}

bool EstadoDaPasta::arquivarSemConversas(bool temConversas, std::int64_t agoraMs) const {
  if (temConversas || !ausenteDesde) return false;
  return agoraMs - *ausenteDesde >= kSeteDias;
}

// ---- the folder test ----

namespace {

// ENOENT and ESRCH mean nothing is there; anything else leaves it open.
std::optional<bool> respostaDoErroDaPasta(int codigo) {
  if (codigo == ENOENT || codigo == ESRCH) return false;
  return std::nullopt;
}

std::optional<bool> conferirDiretorioAgora(const std::string& caminho) {
  struct stat info {};
  if (::stat(caminho.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const int erro = errno;
  if (erro != ENOENT) return respostaDoErroDaPasta(erro);
  // Gone by stat, yet resolvable as a whole: a race or a mount going away.
  char resolvido[PATH_MAX];
  if (::realpath(caminho.c_str(), resolvido)) return std::nullopt;
  return respostaDoErroDaPasta(errno);
}

} // namespace

base::Tarefa<std::optional<bool>> conferirDiretorio(std::string caminho) {
  // A stalled network mount must not stall the loop.
  auto trabalho = base::emTrabalhador([caminho] { return conferirDiretorioAgora(caminho); });
  co_return co_await std::move(trabalho);
}

// ---- the shared answer ----

namespace detalhe {

RetomadaNoLaco::~RetomadaNoLaco() {
  if (fonte_) {
    g_source_destroy(fonte_);
    g_source_unref(fonte_);
  }
}

void RetomadaNoLaco::agendar() {
  fonte_ = g_idle_source_new();
  g_source_set_priority(fonte_, G_PRIORITY_DEFAULT);
  g_source_set_callback(fonte_, &RetomadaNoLaco::retomar, this, nullptr);
  g_source_attach(fonte_, nullptr);
}

int RetomadaNoLaco::retomar(void* dado) {
  auto* r = static_cast<RetomadaNoLaco*>(dado);
  g_source_unref(std::exchange(r->fonte_, nullptr));
  // Resuming may destroy *r.
  r->h_.resume();
  return G_SOURCE_REMOVE;
}

} // namespace detalhe

// ---- ConferidorDePastas ----

ConferidorDePastas::ConferidorDePastas(Teste conferirPasta, Relogio agora)
    : conferirPasta_(conferirPasta ? std::move(conferirPasta) : Teste(&conferirDiretorio)),
      agora_(agora ? std::move(agora) : Relogio([] { return static_cast<std::int64_t>(g_get_real_time()); })) {}

base::Tarefa<std::optional<bool>> ConferidorDePastas::conferir(std::string chave, std::string caminho) {
  if (auto it = emAndamento_.find(chave); it != emAndamento_.end()) {
    auto pendente = it->second;
    co_return co_await *pendente;
  }
  const auto agora = agora_();
  if (auto u = ultimaConferencia_.find(chave); u != ultimaConferencia_.end() && agora - u->second < kIntervaloUs)
    co_return std::nullopt;
  // The start holds the key, so a test that fails waits its minute too.
  ultimaConferencia_[chave] = agora;
  auto pendente = std::make_shared<Pendente>();
  emAndamento_[chave] = pendente;
  tarefas_.disparar(testar(chave, std::move(caminho), geracao_, pendente), "conferir uma pasta");
  co_return co_await *pendente;
}

base::Tarefa<void> ConferidorDePastas::testar(std::string chave, std::string caminho, int geracao,
                                              std::shared_ptr<Pendente> pendente) {
  try {
    auto resposta = co_await conferirPasta_(std::move(caminho));
    pendente->cumprir(geracao_ == geracao ? resposta : std::nullopt);
  } catch (...) {
    pendente->falhar(std::current_exception());
  }
  if (geracao_ == geracao) {
    if (auto it = emAndamento_.find(chave); it != emAndamento_.end() && it->second == pendente) emAndamento_.erase(it);
  }
}

void ConferidorDePastas::clear() {
  ++geracao_;
  ultimaConferencia_.clear();
  emAndamento_.clear();
}

// ---- the registry's pass ----

base::Tarefa<void> Projetos::conferirPastas() {
  // Before the settings open there is no account to test for.
  if (!store().pronto()) co_return;
  if (!conferenciaEmCurso) {
    if (!conferidor) conferidor = std::make_shared<ConferidorDePastas>();
    auto pendente = std::make_shared<RespostaCompartilhada<bool>>();
    conferenciaEmCurso = pendente;
    conferencias_.disparar(passarPelasPastas(geracao, store().contaLocal(), pendente), "conferir as pastas");
  }
  auto pendente = conferenciaEmCurso;
  co_await *pendente;
}

base::Tarefa<void> Projetos::passarPelasPastas(int geracaoNotada, std::string conta,
                                               std::shared_ptr<RespostaCompartilhada<bool>> pendente) {
  auto valeAinda = [&] { return geracao == geracaoNotada && store().contaLocal() == conta; };
  try {
    // After the caller's synchronous work.
    co_await base::esperar(std::chrono::milliseconds(0));
    bool mudou = false;
    bool mudouPresenca = false;
    if (valeAinda()) {
      // Known then recent, one per identity; the later record (the recent
      // one) is tested in the place of the first.
      std::vector<Projeto> lista;
      auto juntar = [&](const Projeto& p) {
        const auto id = p.identidadeNoCatalogo();
        for (auto& q : lista) {
          if (q.identidadeNoCatalogo() == id) {
            q = p;
            return;
          }
        }
        lista.push_back(p);
      };
      for (const auto& [n, p] : conhecidos) juntar(p);
      for (const auto& p : recentes) juntar(p);

      auto conferidorDaVez = conferidor;
      for (const auto& projeto : lista) {
        if (projeto.onde != OndeMora::local) continue;
        const auto dono = base::aparar(projeto.dono);
        if (!dono.empty() ? projeto.dono != esteAparelho() : !caminhoCompativelComPlataforma(projeto.caminho)) continue;
        std::string chave = conta;
        chave.push_back('\0');
        chave += projeto.identidadeNoCatalogo();
        const auto resposta = co_await conferidorDaVez->conferir(std::move(chave), projeto.caminho);
        if (!valeAinda()) {
          if (geracao == geracaoNotada) conferenciaEmCurso.reset();
          pendente->cumprir(false);
          co_return;
        }
        if (!resposta) continue;
        const std::int64_t agora = conferidorDaVez->agoraUs() / 1000;
        EstadoDaPasta novo{.verificadaEm = agora, .ausenteDesde = std::nullopt};
        if (!*resposta) novo.ausenteDesde = projeto.pastaEstado && projeto.pastaEstado->ausenteDesde
                                                ? projeto.pastaEstado->ausenteDesde
                                                : std::optional<std::int64_t>(agora);
        Projeto trocado = projeto;
        trocado.pastaEstado = novo;
        if (*resposta && dono.empty()) trocado.dono = esteAparelho();
        // Only records still as they were tested; one changed meanwhile keeps its change.
        const auto antes = projeto.toJson();
        for (auto& p : recentes)
          if (p.toJson() == antes) p = trocado;
        for (auto& [n, p] : conhecidos)
          if (p.toJson() == antes) p = trocado;
        if (atual && atual->toJson() == antes) atual = trocado;
        mudou = true;
        if (!projeto.pastaEstado || projeto.pastaEstado->ausenteDesde.has_value() != novo.ausenteDesde.has_value())
          mudouPresenca = true;
      }
      if (mudou) co_await gravar();
      if (mudouPresenca && store().contaLocal() == conta && aoMudarEspaco) aoMudarEspaco();
    }
    if (geracao == geracaoNotada) conferenciaEmCurso.reset();
    pendente->cumprir(true);
  } catch (...) {
    if (geracao == geracaoNotada) conferenciaEmCurso.reset();
    pendente->falhar(std::current_exception());
  }
}

} // namespace zerezi

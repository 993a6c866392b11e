// Compaction of the open conversation: automatic before a turn when the
// history grows too long, or on request from the context page.
#include <glib.h>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/memoria_projeto/sessao_memoria_projeto.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/cerebro/cerebro.hpp"
#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/projetos/projetos.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

// `compactando` is on while one of these lives. A summary's frame may end by
// returning, by a failure, by a cancel or by being destroyed unresumed (the
// context page closed, its task scope gone): every way out runs this
// destructor. When the family goes first it lets the mark go.
class MarcaDaCompactacao {
public:
  explicit MarcaDaCompactacao(AppState& a) : a_(&a) {
    UsoDoContexto& uso = usoDoContexto(a);
    uso.compactando = true;
    uso.marcaDaCompactacao_ = this;
    nucleo(a).notifyListeners();
  }
  ~MarcaDaCompactacao() {
    if (!a_) return;
    UsoDoContexto& uso = usoDoContexto(*a_);
    uso.compactando = false;
    uso.marcaDaCompactacao_ = nullptr;
    nucleo(*a_).notifyListeners();
  }
  MarcaDaCompactacao(const MarcaDaCompactacao&) = delete;
  MarcaDaCompactacao& operator=(const MarcaDaCompactacao&) = delete;

  void soltar() noexcept { a_ = nullptr; }

private:
  AppState* a_;
};

UsoDoContexto::~UsoDoContexto() {
  if (marcaDaCompactacao_) marcaDaCompactacao_->soltar();
}

void UsoDoContexto::_depoisDaCompactacao(base::Tarefa<void> trabalho) {
  trabalhos_.disparar(std::move(trabalho), "[compactacao] resumo na memória do projeto");
}

namespace {

// What a compaction works for; its result is dropped when any of it changes
// while it waits.
struct GuardaDaCompactacao {
  AppState& a;
  std::string conversaId;
  std::int64_t geracao;
  std::string contaLocal;
  std::string projeto;
  std::int64_t updatedAt;
  // The registered project of that name when the compaction began.
  std::optional<std::string> identidadeDoProjeto;

  static GuardaDaCompactacao notar(AppState& a, const Conversation& conversa) {
    const Conversation& c =
        nucleo(a).current && nucleo(a).current->id() == conversa.id() ? *nucleo(a).current : conversa;
    std::optional<std::string> identidade;
    if (const auto p = Projetos::instance().porNome(base::aparar(c.projeto))) identidade = p->identidadeNoCatalogo();
    return {a,           c.id(), nucleo(a).store.geracaoDaConta(), nucleo(a).store.contaLocal(), c.projeto,
            c.updatedAt, std::move(identidade)};
  }

  bool contaIgual() const {
    return nucleo(a).store.geracaoDaConta() == geracao && nucleo(a).store.contaLocal() == contaLocal;
  }

  bool vale() const {
    if (!contaIgual()) return false;
    if (!nucleo(a).current || nucleo(a).current->id() != conversaId) return true;
    return nucleo(a).current->projeto == projeto && nucleo(a).current->updatedAt == updatedAt;
  }
};

// The rows after a compaction replace the open conversation's loaded ones.
base::Tarefa<std::size_t> recarregar(AppState& a, const GuardaDaCompactacao& guarda) {
  auto listar = nucleo(a).db.listMessages(guarda.conversaId);
  std::vector<Message> novas = co_await std::move(listar);
  const std::size_t n = novas.size();
  if (nucleo(a).current && nucleo(a).current->id() == guarda.conversaId && guarda.contaIgual())
    nucleo(a).messages = std::move(novas);
  co_return n;
}

// The summary of a conversation on a registered project is also the
// project's continuity summary, in its journal. Only for the same account,
// project and conversation state the compaction began with; every failure
// only costs the journal its summary.
base::Tarefa<void> guardarResumoNoProjeto(GuardaDaCompactacao guarda, Conversation conversa, Message resumo) {
  try {
    AppState& a = guarda.a;
    if (!guarda.identidadeDoProjeto || !guarda.vale()) co_return;
    const Conversation& atual =
        nucleo(a).current && nucleo(a).current->id() == conversa.id() ? *nucleo(a).current : conversa;
    if (atual.projeto != guarda.projeto || atual.updatedAt != guarda.updatedAt) co_return;
    const auto projeto = Projetos::instance().porNome(base::aparar(atual.projeto));
    if (!projeto || projeto->identidadeNoCatalogo() != *guarda.identidadeDoProjeto) co_return;
    auto abrir = CoordenadorMemoriaProjeto::instance().abrir(a, atual, *projeto);
    const auto sessao = co_await std::move(abrir);
    if (nucleo(a).store.geracaoDaConta() != guarda.geracao) co_return;
    auto salvar = sessao->salvarResumo(std::move(resumo));
    co_await std::move(salvar);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[compactacao] resumo fora da memória do projeto: %s", e.what());
  }
}

// The model's summary and the rows it leaves: how many rows the conversation
// holds after it, or none when no summary was made.
base::Tarefa<std::optional<std::size_t>> resumirAberta(AppState& a, const GuardaDaCompactacao& guarda,
                                                       Conversation conversa, std::vector<Message> copia,
                                                       std::string modelo, ProviderProfile perfil) {
  auto ler = provedoresEMotores(a).keyOf(perfil.id());
  std::string chave = co_await std::move(ler);
  if (!guarda.vale()) co_return std::nullopt;
  auto compactar = Cerebro::compactar(nucleo(a).db, nucleo(a).store, std::move(chave), conversa, copia,
                                      std::move(modelo), std::move(perfil), [&guarda] { return guarda.vale(); });
  const std::optional<Message> resumo = co_await std::move(compactar);
  if (!resumo || !guarda.vale()) co_return std::nullopt;
  auto atualizar = recarregar(a, guarda);
  const std::size_t n = co_await std::move(atualizar);
  if (guarda.identidadeDoProjeto)
    usoDoContexto(a)._depoisDaCompactacao(guardarResumoNoProjeto(guarda, std::move(conversa), *resumo));
  co_return n;
}

// One summary with `compactando` on for as long as it runs.
base::Tarefa<std::optional<std::size_t>> resumirCompactando(AppState& a, const GuardaDaCompactacao& guarda,
                                                            Conversation conversa, std::vector<Message> copia,
                                                            std::string modelo, ProviderProfile perfil,
                                                            const char* oque) {
  const MarcaDaCompactacao marca(a);
  try {
    auto resumir = resumirAberta(a, guarda, std::move(conversa), std::move(copia), std::move(modelo), std::move(perfil));
    co_return co_await std::move(resumir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_message("%s falhou: %s", oque, e.what());
  }
  co_return std::nullopt;
}

std::int64_t limiteDeResumo(const ProviderProfile& perfil) {
  return perfil.resumoLimite.value_or(limiteDeResumoRecomendado(perfil.presetId));
}

} // namespace

base::Tarefa<void> UsoDoContexto::_compactarSePreciso(Conversation conversa, ProviderProfile perfil,
                                                      std::string modelo) {
  auto& a = app();
  const GuardaDaCompactacao guarda = GuardaDaCompactacao::notar(a, conversa);
  const std::vector<Message> copia = nucleo(a).messages;
  const UsoContextoDetalhado uso = usoContextoDetalhadoDe(copia, &conversa, modelo);
  if (compactando) co_return;
  if (!Cerebro::precisaCompactar(copia, uso.janela, perfil.autoResumo, limiteDeResumo(perfil), uso.total,
                                 nucleo(a).store.autoCompact()))
    co_return;

  const std::int64_t resumivel = uso.mensagens + uso.resumo + _tokensDasFerramentas(copia);
  const std::int64_t base = std::max(uso.total, resumivel);
  // 5 × resumível ≥ base is a share of at least 0.2, in whole numbers.
  if (base <= 0 || resumivel * 5 < base) {
    g_debug("[contexto] janela em %lld/%lld, mas só %lld sai no resumo — não devolveria espaço; não compactei.",
            static_cast<long long>(uso.total), static_cast<long long>(uso.janela), static_cast<long long>(resumivel));
    co_return;
  }

  auto resumir = resumirCompactando(a, guarda, conversa, copia, modelo, perfil, "compactação");
  const std::optional<std::size_t> restantes = co_await std::move(resumir);
  if (!restantes) co_return;
  ++compactacoesFeitas_;
  // Only an automatic compaction is announced; its hooks are not waited for.
  const nlohmann::ordered_json dados = {{"mensagens", *restantes}};
  EventoZerezi evento(TipoEventoZerezi::compactacao, conversa.id(), dados, base::aparar(conversa.projeto));
  trabalhos_.disparar(EventosZerezi::instance().emitir(std::move(evento)), "[compactacao] evento");
}

base::Tarefa<bool> UsoDoContexto::compactarAgora() {
  auto& a = app();
  const ProviderProfile* ativo = provedoresEMotores(a).activeProvider();
  if (!nucleo(a).current || !ativo || motorDeTurnos(a).streaming() || compactando ||
      !filasDoEstado(a).filaDe(nucleo(a).current->id()).empty())
    co_return false;
  const Conversation conversa = *nucleo(a).current;
  const ProviderProfile perfil = *ativo;
  const GuardaDaCompactacao guarda = GuardaDaCompactacao::notar(a, conversa);
  const std::string modelo = base::aparar(conversa.model).empty() ? perfil.model : conversa.model;
  auto resumir = resumirCompactando(a, guarda, conversa, nucleo(a).messages, modelo, perfil, "resumo manual");
  const bool feito = (co_await std::move(resumir)).has_value();
  if (feito) ++compactacoesFeitas_;
  co_return feito;
}

base::Tarefa<std::vector<Message>> UsoDoContexto::_compactarAntesDoTurno(Conversation conversa, ProviderProfile perfil,
                                                                         std::string modelo,
                                                                         std::vector<Message> guardadas,
                                                                         bool modoPlano) {
  auto& a = app();
  if (modoPlano || !nucleo(a).current || nucleo(a).current->id() != conversa.id()) co_return guardadas;
  const std::uint64_t antes = compactacoesFeitas_;
  auto compactar = _compactarSePreciso(conversa, std::move(perfil), std::move(modelo));
  co_await std::move(compactar);
  if (compactacoesFeitas_ == antes) co_return guardadas;
  // A compaction rewrote the rows; the turn reads them again.
  auto listar = nucleo(a).db.listMessages(conversa.id());
  co_return co_await std::move(listar);
}

} // namespace zerezi

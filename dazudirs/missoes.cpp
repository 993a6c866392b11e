// Missions: a companion's objective advanced round by round.
#include "dazudirs/missoes.hpp"

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/automacoes/automacoes.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/diario.hpp"
#include "dazudirs/registros.hpp"
#include "dazudirs/rotinas_no_pc.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr const char* kPrefixoDaMissao = "missao_";

std::string trocarMarcaDaMissao(std::string texto, const std::string& marca, const std::string& valor) {
  if (auto p = texto.find(marca); p != std::string::npos) texto.replace(p, marca.size(), valor);
  return texto;
}

// The routine id of an automation of the companion: what follows its prefix.
std::optional<std::string> rotinaDaMissaoNaAutomacao(const Automacao& a) {
  const std::string prefixo = "dazudir:" + a.dazudirId + ":";
  if (a.dazudirId.empty() || !a.id.starts_with(prefixo)) return std::nullopt;
  return a.id.substr(prefixo.size());
}

std::string semMarcadorDaMissao(std::string texto) {
  const std::string m = MissoesDaDazudir::kConcluida;
  for (auto p = texto.find(m); p != std::string::npos; p = texto.find(m, p)) texto.erase(p, m.size());
  return base::aparar(texto);
}

} // namespace

std::string MissoesDaDazudir::rotinaId(const std::string& objetivoId) { return kPrefixoDaMissao + objetivoId; }

bool MissoesDaDazudir::ehMissao(const Automacao& a) {
  return a.id.starts_with("dazudir:" + a.dazudirId + ":" + kPrefixoDaMissao);
}

std::optional<Objetivo> MissoesDaDazudir::objetivo(const Automacao& a) {
  const auto dona = DazudirsEstado::instance().porId(a.dazudirId);
  if (!dona) return std::nullopt;
  for (const auto& o : dona->objetivos) {
    const std::string fim = ":" + rotinaId(o.id);
    if (a.id.size() >= fim.size() && a.id.compare(a.id.size() - fim.size(), fim.size(), fim) == 0) return o;
  }
  return std::nullopt;
}

bool MissoesDaDazudir::podeExecutar(const Automacao& a) {
  if (!ehMissao(a)) return true;
  const auto rotina = rotinaDaMissaoNaAutomacao(a);
  return rotina && DazudirsEstado::instance().missaoPodeExecutar(a.dazudirId, *rotina);
}

bool DazudirsEstado::missaoPodeExecutar(const std::string& dazudirId, const std::string& rotinaId) const {
  if (!rotinaId.starts_with(kPrefixoDaMissao)) return true;
  const std::string objetivoId = rotinaId.substr(7);
  if (auto e = missoesEncerradas.find(dazudirId); e != missoesEncerradas.end() && e->second.contains(objetivoId))
    return false;
  const auto dona = porId(dazudirId);
  if (!dona) return false;
  for (const auto& o : dona->objetivos)
    if (o.id == objetivoId) return !o.feito;
  return false;
}

RotinaDaDazudir MissoesDaDazudir::rotinaDaMissao(const Objetivo& o) {
  RotinaDaDazudir r;
  r.id = rotinaId(o.id);
  r.titulo = trocarMarcaDaMissao(Idioma::texto("Missão: {objetivo}"), "{objetivo}", apararDiario(o.texto, 70));
  r.instrucao = trocarMarcaDaMissao(
      Idioma::texto("Trabalhe no objetivo: {objetivo}. Avance por etapas seguras. Verifique o estado atual antes de "
                    "qualquer ação; não repita efeitos já confirmados. Ao terminar a rodada, resuma o que fez e "
                    "escreva \"Próximo passo:\" seguido do que falta. Somente quando o objetivo inteiro estiver "
                    "cumprido, escreva [MISSAO_CONCLUIDA]."),
      "{objetivo}", o.texto);
  r.quando = nlohmann::ordered_json{{"freq", "intervalo"}, {"minutos", kMinutos}};
  r.onde = "pc";
  r.aparelho = Automacoes::instance().aparelhoId;
  r.ativa = true;
  r.ultima = 0;
  r.proxima = 0;
  return r;
}

base::Tarefa<void> MissoesDaDazudir::criar(std::string dazudirId, Objetivo objetivo) {
  auto& estado = DazudirsEstado::instance();
  RotinaDaDazudir rotina = rotinaDaMissao(objetivo);
  // The person starts it here, seeing its objective: it needs no second yes.
  const std::string conta = estado.contaDoApp();
  auto aprovar = AprovacoesDasRotinas::instance().aprovar(conta, RotinasNoPc::idDaAutomacao(dazudirId, rotina.id),
                                                          rotina.instrucao);
  co_await std::move(aprovar);
  co_await estado.salvarRotina(dazudirId, std::move(rotina));
}

base::Tarefa<std::string> MissoesDaDazudir::instrucao(Automacao a) {
  if (!ehMissao(a)) co_return a.instrucao;
  if (!podeExecutar(a)) throw ErroDaMissao("mission_closed");
  auto& estado = DazudirsEstado::instance();
  const std::string conta = estado.contaDoApp();
  auto ler = diario().ler(conta, a.dazudirId);
  const CadernoDaDazudir caderno = co_await std::move(ler);
  if (estado.contaDoApp() != conta || !podeExecutar(a)) throw ErroDaMissao("diary_account_changed");
  co_return a.instrucao + "\n\nDIÁRIO DE BORDO LOCAL (checkpoint; não repita o que já está confirmado):\n" +
      caderno.checkpoint();
}

std::string MissoesDaDazudir::proximoPasso(const std::string& resposta, bool concluida) {
  static const base::Regex rotulo(R"((?:Pr[óo]ximo passo|Next step|Pr[óo]ximo paso|次の手順)[:：]\s*(.+))",
                                  {.ignorarCaixa = true, .pontoTudo = true});
  if (auto m = rotulo.buscar(resposta))
    if (const auto& g = m->grupo(1)) {
      std::string passo = base::aparar(g->texto);
      if (!passo.empty()) return passo;
    }
  return Idioma::texto(concluida ? "Concluída" : "Continuar do último checkpoint confirmado.");
}

base::Tarefa<void> MissoesDaDazudir::concluir(Automacao a, Tarefa t) {
  const auto o = objetivo(a);
  if (!o) co_return;
  auto& estado = DazudirsEstado::instance();
  auto& g = RotinasNoPc::ganchos();
  const std::string conta = estado.contaDoApp();
  std::string resposta;
  if (g.ultimaResposta && !t.conversaFilhaId.empty()) {
    auto ler = g.ultimaResposta(t.conversaFilhaId);
    resposta = co_await std::move(ler);
  }
  if (estado.contaDoApp() != conta) co_return;

  const bool bem = t.estado == EstadoTarefa::terminou;
  const bool feito = bem && resposta.find(kConcluida) != std::string::npos;
  EntradaDoDiarioDeBordo entrada{.id = t.id,
                                 .quando = quandoDoDiario(std::chrono::system_clock::now()),
                                 .resumo = semMarcadorDaMissao(resposta),
                                 .proximo = proximoPasso(resposta, feito),
                                 .objetivo = o->id,
                                 .concluida = feito};
  co_await diario().anexar(conta, a.dazudirId, std::move(entrada));
  if (estado.contaDoApp() != conta) co_return;

  if (feito) co_await estado.marcar(a.dazudirId, o->id, true);
  if (!g.avisar) co_return;
  const auto dona = estado.porId(a.dazudirId);
  g.avisar(
      AvisoDaRotina{.titulo = a.titulo,
                    .texto = Idioma::texto(bem ? "Rodada da missão concluída" : "A missão precisa de atenção"),
                    .conversaId = a.conversaId,
                    .remetente = dona ? dona->nome : "Dazudir",
                    .chave = "dazudir:" + a.dazudirId,
                    .icone = "assets/dazudirs/" + (dona ? dona->aparencia.id : std::string("bit")) + "-retrato.webp"});
}

DiarioDeBordo& MissoesDaDazudir::diario() { return DiarioDeBordo::instance(); }

} // namespace zerezi

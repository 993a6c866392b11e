#include "equipe/caixa_da_equipe.hpp"

#include <glib.h>

#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "equipe/equipe_api.hpp"
#include "mensagens/estado/leitura_registros.hpp"
#include "rede/llm_exception.hpp"

namespace zerezi {

namespace caixa_da_equipe_detalhe {

namespace lr = leitura_registros;

constexpr std::chrono::milliseconds kPrazo{45000};
constexpr std::chrono::milliseconds kPausaLonga{20000};
// White space as a browser's \s reads it, beyond ASCII too.
constexpr const char* kEspacos = R"([\s\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000\ufeff]+)";

base::Tarefa<void> esperarDeVerdade(std::chrono::milliseconds pausa) { co_await base::esperar(pausa); }

const nlohmann::json& vazio() {
  static const nlohmann::json j = nlohmann::json::object();
  return j;
}

// Unix seconds from a number or an ISO 8601 text; none when neither reads.
std::optional<std::int64_t> instante(const nlohmann::json& j, const char* chave) {
  const auto* v = lr::campo(j, chave);
  if (!v) return std::nullopt;
  if (v->is_number()) return lr::numero(j, chave);
  if (!v->is_string()) return std::nullopt;
  GDateTime* d = g_date_time_new_from_iso8601(v->get_ref<const std::string&>().c_str(), nullptr);
  if (!d) return std::nullopt;
  const auto r = g_date_time_to_unix(d);
  g_date_time_unref(d);
  return r;
}

} // namespace caixa_da_equipe_detalhe

namespace cdd = caixa_da_equipe_detalhe;

ConversaDaCaixa::ConversaDaCaixa() = default;
ConversaDaCaixa::ConversaDaCaixa(const nlohmann::json& objeto)
    : dados_(std::make_shared<const nlohmann::json>(objeto)), id_(cdd::lr::texto(objeto, "id")) {}

const nlohmann::json& ConversaDaCaixa::json() const { return dados_ ? *dados_ : cdd::vazio(); }

std::string ConversaDaCaixa::tipo() const { return cdd::lr::texto(json(), "tipo"); }
std::string ConversaDaCaixa::equipeId() const { return cdd::lr::texto(json(), "equipe_id"); }
std::string ConversaDaCaixa::nome() const { return cdd::lr::texto(json(), "nome"); }
std::int64_t ConversaDaCaixa::naoLidas() const { return cdd::lr::numero(json(), "nao_lidas"); }

std::int64_t ConversaDaCaixa::atividade() const {
  if (auto a = cdd::instante(json(), "atividade")) return *a;
  if (auto a = cdd::instante(cdd::lr::objeto(json(), "ultima"), "quando")) return *a;
  if (auto a = cdd::instante(json(), "criada_em")) return *a;
  return 0;
}

bool ConversaDaCaixa::arquivada() const {
  return cdd::lr::flag(json(), "arquivada") || cdd::lr::flag(json(), "arquivada_sala");
}
bool ConversaDaCaixa::fixada() const { return cdd::lr::flag(json(), "fixada"); }
std::string ConversaDaCaixa::equipeNome() const { return cdd::lr::texto(json(), "equipe_nome"); }
std::string ConversaDaCaixa::descricao() const { return cdd::lr::texto(json(), "descricao"); }
std::string ConversaDaCaixa::foto() const { return cdd::lr::texto(json(), "foto"); }
bool ConversaDaCaixa::pessoal() const { return cdd::lr::flag(json(), "pessoal"); }
const nlohmann::json* ConversaDaCaixa::ultima() const {
  auto it = json().find("ultima");
  return it != json().end() && it->is_object() ? &*it : nullptr;
}
std::vector<nlohmann::json> ConversaDaCaixa::pessoas() const {
  std::vector<nlohmann::json> r;
  const auto* lista = cdd::lr::campo(json(), "pessoas");
  if (!lista || !lista->is_array()) return r;
  for (const auto& p : *lista)
    if (p.is_object()) r.push_back(p);
  return r;
}
const nlohmann::json* ConversaDaCaixa::contato() const {
  auto it = json().find("contato");
  return it != json().end() && it->is_object() ? &*it : nullptr;
}
bool ConversaDaCaixa::silenciada() const { return cdd::lr::flag(json(), "silenciada"); }
std::string ConversaDaCaixa::modo() const { return cdd::lr::texto(json(), "modo"); }
std::int64_t ConversaDaCaixa::quando() const {
  if (auto a = cdd::instante(cdd::lr::objeto(json(), "ultima"), "quando")) return *a;
  if (auto a = cdd::instante(json(), "criada_em")) return *a;
  return 0;
}
bool ConversaDaCaixa::compartilhamentoAtivo() const {
  auto it = json().find("compartilhamento_ativo");
  return !(it != json().end() && it->is_boolean() && !it->get<bool>());
}
std::string ConversaDaCaixa::origem() const { return cdd::lr::texto(json(), "origem"); }

CaixaDaEquipe& CaixaDaEquipe::instance() {
  static CaixaDaEquipe c;
  return c;
}

bool CaixaDaEquipe::temAlgo() const { return !conversas_.empty() || !convites_.empty(); }

std::vector<ConversaDaCaixa> CaixaDaEquipe::compartilhadasParaChats(const std::vector<std::string>& idsLocais) const {
  const std::unordered_set<std::string_view> locais(idsLocais.begin(), idsLocais.end());
  std::vector<ConversaDaCaixa> r;
  for (const auto& c : conversas_) {
    if (c.tipo() != "ia" || c.arquivada()) continue;
    const std::string origem = c.origem();
    if (!origem.empty() && locais.contains(origem)) continue;
    if (locais.contains("sala_" + c.id())) continue;
    r.push_back(c);
  }
  return r;
}

std::optional<ConversaDaCaixa> CaixaDaEquipe::porId(std::string_view id) const {
  for (const auto& c : conversas_)
    if (c.id() == id) return c;
  return std::nullopt;
}

void CaixaDaEquipe::definirConversas(std::vector<ConversaDaCaixa> conversas) {
  conversas_ = std::move(conversas);
  notifyListeners();
}


void CaixaDaEquipe::usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }
void CaixaDaEquipe::usarRelogio(Relogio relogio) { relogio_ = std::move(relogio); }
const std::vector<nlohmann::json>& CaixaDaEquipe::convites() const { return convites_; }

void CaixaDaEquipe::ligar() {
  if (ligada_) return;
  ligada_ = true;
  if (ganchos_.ouvirPrimeiroPlano)
    deixarDeOuvirPlano_ = ganchos_.ouvirPrimeiroPlano([this](bool frente) { didChangeAppLifecycleState(frente); });
  if (ganchos_.ouvirApp) deixarDeOuvirApp_ = ganchos_.ouvirApp([this] { _contaMudou(); });
  _contaMudou();
}

void CaixaDaEquipe::_esvaziar() {
  conversas_.clear();
  convites_.clear();
  naoLidas_ = 0;
  carregada_ = false;
  cursor_ = 0;
  ultimaPorConversa_.clear();
}

void CaixaDaEquipe::_contaMudou() {
  std::optional<std::string> conta = ganchos_.contaAtual ? ganchos_.contaAtual() : std::nullopt;
  if (conta && conta->empty()) conta.reset();
  if (conta == contaDaCaixa_) return;
  contaDaCaixa_ = std::move(conta);
  _esvaziar();
  notifyListeners();
  reiniciar();
}

void CaixaDaEquipe::reiniciar() {
  const std::uint64_t doVelho = geracao_++;
  if (auto velho = std::move(laco_)) {
    if (geracaoAplicando_ != doVelho) {
      // Its request goes with it before the new one starts: a busy loop
      // would run a deferred end late, with two polls out meanwhile.
      velho.reset();
    } else {
      // The old loop is the one calling (a listener of aplicar), with no
      // request out: it is let go on the next turn of the main loop, and
      // ends at its check meanwhile.
      g_idle_add_full(G_PRIORITY_HIGH_IDLE,
                      +[](gpointer d) -> gboolean {
                        delete static_cast<base::EscopoDeTarefas*>(d);
                        return G_SOURCE_REMOVE;
                      },
                      velho.release(), nullptr);
    }
  }
  if (!contaDaCaixa_) return;
  laco_ = std::make_unique<base::EscopoDeTarefas>();
  laco_->disparar(_laco(geracao_), "caixa da equipe");
}

void CaixaDaEquipe::parar() {
  laco_.reset();
  avisos_ = std::make_unique<base::EscopoDeTarefas>();
  if (deixarDeOuvirApp_) std::exchange(deixarDeOuvirApp_, nullptr)();
  if (deixarDeOuvirPlano_) std::exchange(deixarDeOuvirPlano_, nullptr)();
  ++geracao_;
  _esvaziar();
  contaDaCaixa_.reset();
  salaAberta.reset();
  ligada_ = false;
  emPrimeiroPlano_ = true;
}

base::Tarefa<void> CaixaDaEquipe::_laco(std::uint64_t g) {
  int falhas = 0;
  while (g == geracao_ && contaDaCaixa_) {
    Consulta consulta{{"desde", std::to_string(cursor_)}, {"espera", carregada_ ? "25" : "0"}};
    std::optional<nlohmann::json> resposta;
    std::optional<int> status;
    try {
      auto pedido = EquipeApi::pedir("GET", "/caixa", nlohmann::json(nullptr), std::move(consulta), cdd::kPrazo);
      resposta = co_await std::move(pedido);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const LlmException& e) {
      status = e.status();
    } catch (const std::exception&) {
      // The network, a signed-out key, the account moving: tried again below.
    }
    if (g != geracao_) co_return;
    if (resposta) {
      struct Aplicando {
        std::uint64_t& marca;
        Aplicando(std::uint64_t& m, std::uint64_t geracao) : marca(m) { marca = geracao; }
        ~Aplicando() { marca = 0; }
      } aplicando(geracaoAplicando_, g);
      aplicar(*resposta);
      falhas = 0;
      continue;
    }
    if (status == 401 || status == 404) co_return;
    ++falhas;
    const std::chrono::milliseconds pausa = falhas <= 5 ? std::chrono::milliseconds(2000 * falhas) : cdd::kPausaLonga;
    auto espera = relogio_.esperar ? relogio_.esperar(pausa) : cdd::esperarDeVerdade(pausa);
    co_await std::move(espera);
  }
}

std::string CaixaDaEquipe::_fotoDe(const ConversaDaCaixa& conversa, const std::string& autorId) const {
  for (const auto& p : conversa.pessoas())
    if (cdd::lr::texto(p, "id") == autorId) return cdd::lr::texto(p, "foto");
  return {};
}

void CaixaDaEquipe::aplicar(const nlohmann::json& resposta) {
  std::vector<ConversaDaCaixa> novas;
  if (const auto* lista = cdd::lr::campo(resposta, "conversas"); lista && lista->is_array())
    for (const auto& c : *lista)
      if (c.is_object()) novas.emplace_back(c);

  std::vector<ChegadaNaCaixa> chegadas;
  for (const auto& c : novas) {
    const nlohmann::json* ultima = c.ultima();
    const std::string idDaUltima = ultima ? cdd::lr::texto(*ultima, "id") : std::string();
    const std::string id = c.id();
    const std::string antes = std::exchange(ultimaPorConversa_[id], idDaUltima);
    if (!carregada_ || !ultima || idDaUltima.empty() || idDaUltima == antes) continue;
    if (cdd::lr::flag(*ultima, "minha") || c.silenciada() || (salaAberta && *salaAberta == id) || c.naoLidas() <= 0)
      continue;
    ChegadaNaCaixa chegada;
    chegada.conversa = c;
    chegada.autor = cdd::lr::texto(*ultima, "autor");
    chegada.autorId = cdd::lr::texto(*ultima, "autor_id");
    chegada.foto = c.tipo() == "direta" ? c.foto() : _fotoDe(c, chegada.autorId);
    chegada.texto = caixa_equipe::textoSemMarcacao(cdd::lr::texto(*ultima, "texto"));
    chegada.quando = cdd::lr::numero(*ultima, "quando");
    chegadas.push_back(std::move(chegada));
  }
  for (auto& chegada : chegadas) {
    if (emPrimeiroPlano_) {
      if (aoChegar) aoChegar(chegada);
    } else {
      avisos_->disparar(_avisarDesktop(std::move(chegada)), "aviso da caixa da equipe");
    }
  }

  conversas_ = std::move(novas);
  convites_.clear();
  if (const auto* lista = cdd::lr::campo(resposta, "convites"); lista && lista->is_array())
    for (const auto& c : *lista)
      if (c.is_object()) convites_.push_back(c);
  naoLidas_ = cdd::lr::numero(resposta, "nao_lidas");
  if (const auto* seq = cdd::lr::campo(resposta, "seq"); seq && seq->is_number()) cursor_ = cdd::lr::numero(resposta, "seq");
  carregada_ = true;
  notifyListeners();
}

void CaixaDaEquipe::didChangeAppLifecycleState(bool e) { emPrimeiroPlano_ = e; }

std::optional<ConversaDaCaixa> CaixaDaEquipe::compartilhadaDe(std::string_view conversaLocalId) const {
  if (conversaLocalId.empty()) return std::nullopt;
  if (conversaLocalId.starts_with("sala_")) {
    auto c = porId(conversaLocalId.substr(5));
    if (c && !c->compartilhamentoAtivo()) return std::nullopt;
    return c;
  }
  // Asked for every plain conversation on every draw: compared in place.
  auto igual = [](const nlohmann::json& j, const char* chave, std::string_view valor) {
    auto it = j.find(chave);
    if (it == j.end()) return valor.empty();
    if (it->is_string()) return it->get_ref<const std::string&>() == valor;
    return cdd::lr::texto(j, chave) == valor;
  };
  for (const auto& c : conversas_)
    if (igual(c.json(), "tipo", "ia") && igual(c.json(), "origem", conversaLocalId) && c.compartilhamentoAtivo())
      return c;
  return std::nullopt;
}

std::int64_t idDoAvisoDaCaixa(std::string_view conversaId) {
  const std::string id(conversaId);
  return 7000 + static_cast<std::int64_t>(g_str_hash(id.c_str()) & 1023u);
}

AvisoDaCaixa avisoDaChegada(const ChegadaNaCaixa& chegada, std::optional<std::string> foto) {
  const ConversaDaCaixa& c = chegada.conversa;
  const std::string titulo = c.tipo() == "direta" ? std::string() : c.nome();
  AvisoDaCaixa a;
  a.texto = titulo.empty() ? chegada.texto : chegada.autor + ": " + chegada.texto;
  a.titulo = titulo.empty() ? chegada.autor : titulo;
  a.id = idDoAvisoDaCaixa(c.id());
  a.autor = chegada.autor;
  a.chaveDaFoto = chegada.autorId + ":" + chegada.foto;
  a.foto = std::move(foto);
  return a;
}

std::string linhaDoTituloDaFaixa(const ConversaDaCaixa& c) {
  if (c.tipo() == "direta") return {};
  if (c.pessoal() || c.tipo() == "grupo") return c.nome();
  return c.equipeNome() + " · " + c.nome();
}

base::Tarefa<void> CaixaDaEquipe::_avisarDesktop(ChegadaNaCaixa chegada) {
  const std::optional<std::string> conta = contaDaCaixa_;
  const std::uint64_t g = geracao_;
  auto baixar = ganchos_.fotoParaAviso ? ganchos_.fotoParaAviso(chegada.foto)
                                       : foto_do_aviso::fotoDaEquipeParaAviso(chegada.foto);
  std::optional<std::string> foto = co_await std::move(baixar);
  if (contaDaCaixa_ != conta || geracao_ != g || !contaDaCaixa_ || emPrimeiroPlano_ || !ganchos_.avisarNoDesktop)
    co_return;
  AvisoDaCaixa aviso = avisoDaChegada(chegada, std::move(foto));
  aviso.aoTocar = [this, conta, chegada] {
    // A notice of an account that left opens nothing.
    if (contaDaCaixa_ != conta) return;
    if (ganchos_.tocarNoAviso) ganchos_.tocarNoAviso();
    if (aoAbrir) aoAbrir(chegada);
  };
  auto avisar = ganchos_.avisarNoDesktop(std::move(aviso));
  co_await std::move(avisar);
}

namespace caixa_equipe {
std::string textoSemMarcacao(std::string_view texto) {
  static const base::Regex link(R"(\[([^\]]+)\]\([^)]*\))");
  static const base::Regex enfase("[*_`~]+");
  static const base::Regex titulo(R"(^#+\s*)", {.multilinha = true});
  static const base::Regex espacos(cdd::kEspacos);
  std::string r = link.substituir(texto, "$1");
  r = enfase.substituir(r, "");
  r = titulo.substituir(r, "");
  r = espacos.substituir(r, " ");
  return base::aparar(r);
}
} // namespace caixa_equipe

} // namespace zerezi

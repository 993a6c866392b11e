// How much of the model's window a conversation uses: the text measure of a
// message, the short and detailed usage, and the window of the maker's models.
#include "app/estado/familias/uso_do_contexto.hpp"

#include <algorithm>
#include <charconv>
#include <set>

#include <nlohmann/json.hpp>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/presets/tom_personalidade.hpp"
#include "app/sincronizacao/sincronia_coalescida.hpp"
#include "base/texto.hpp"
#include "core/cerebro/cerebro.hpp"
#include "core/mencoes/contexto_mencionado.hpp"
#include "data/preferencias/store.hpp"
#include "llm/ciclo/contexto_interno.hpp"

namespace zerezi {

namespace {

// A reported size is trusted up to this many tokens of system text.
constexpr std::int64_t kTetoDoSistema = 2147483648LL;
// Text measures kept before the memory starts over.
constexpr std::size_t kMedidasLembradas = 20000;

bool viva(const Message& m) { return !m.compacted && m.role != "summary"; }

double fracaoDe(std::int64_t total, std::int64_t janela) {
  if (janela <= 0) return 0;
  return std::clamp(static_cast<double>(total) / static_cast<double>(janela), 0.0, 1.0);
}

void acrescentarUnico(std::vector<std::string>& lista, std::set<std::string>& vistos, std::string valor) {
  if (valor.empty() || !vistos.insert(valor).second) return;
  lista.push_back(std::move(valor));
}

// The last segment of a path, split at "/" or "\".
std::string ultimoSegmento(const std::string& caminho) {
  const auto corte = caminho.find_last_of("/\\");
  return corte == std::string::npos ? caminho : caminho.substr(corte + 1);
}

// A whole number above 0 from a number or its text form; 0 otherwise.
std::int64_t inteiroPositivo(const nlohmann::ordered_json& v) {
  std::int64_t n = 0;
  if (v.is_number_integer()) {
    n = v.get<std::int64_t>();
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    n = d >= 9.2e18 || d != d ? 0 : static_cast<std::int64_t>(d);
  } else {
    const std::string texto = base::aparar(v.is_string() ? v.get<std::string>() : v.dump());
    const char* fim = texto.data() + texto.size();
    auto [p, erro] = std::from_chars(texto.data(), fim, n);
    if (erro != std::errc() || p != fim) n = 0;
  }
  return n > 0 ? n : 0;
}

const nlohmann::ordered_json& mapaOuVazio(const nlohmann::ordered_json& pai, const char* chave) {
  static const nlohmann::ordered_json vazio = nlohmann::ordered_json::object();
  if (!pai.is_object()) return vazio;
  auto it = pai.find(chave);
  return it != pai.end() && it->is_object() ? *it : vazio;
}

} // namespace

UsoDoContexto::UsoDoContexto() = default;

// Remembered by message id while the counted parts are the same objects:
// copies of a row share their parts, a changed text makes a new part.
MedidaDoTexto MotorDeTurnos::_medidaDoTexto(const Message& mensagem) {
  auto& lembradas = usoDoContexto(app())._medidasLembradas;
  const bool daPessoa = mensagem.role == "user";
  std::vector<ContentPart> contadas;
  for (const auto& p : mensagem.parts) {
    if (p.type() == "text" || (daPessoa && p.type() == "mencao")) contadas.push_back(p);
  }
  if (auto it = lembradas.find(mensagem.id()); it != lembradas.end()) {
    const auto& antes = it->second.partes;
    bool iguais = antes.size() == contadas.size();
    for (std::size_t i = 0; iguais && i < antes.size(); ++i) iguais = antes[i].mesmoObjeto(contadas[i]);
    if (iguais) return MedidaDoTexto{it->second.interno, it->second.tokens};
  }
  const std::string texto = mensagem.text();
  std::string unido = texto;
  if (daPessoa) {
    std::vector<std::optional<std::string>> mencoes;
    for (const auto& p : contadas) {
      if (p.type() == "mencao") mencoes.push_back(p.text());
    }
    if (!mencoes.empty()) {
      const std::string bloco = ContextoMencionado::lerContexto(mencoes);
      if (!bloco.empty()) unido = unido.empty() ? bloco : unido + "\n\n" + bloco;
    }
  }
  MedidaDoTexto m{mensagemDeContextoInterno(texto), estimarTokens(unido)};
  if (lembradas.size() >= kMedidasLembradas) {
    lembradas.clear();
    _medidas.clear();
  }
  lembradas[mensagem.id()] = UsoDoContexto::MedidaLembrada{std::move(contadas), m.interno, m.tokens};
  _medidas[mensagem.id()] = m;
  return m;
}

UsoContextoDetalhado UsoDoContexto::usoContextoDetalhadoDe(const std::vector<Message>& mensagens,
                                                          const Conversation* conversa,
                                                          const std::optional<std::string>& modelo) {
  auto& a = app();
  if (!conversa && nucleo(a).current) conversa = &*nucleo(a).current;
  UsoContextoDetalhado u;

  std::vector<const Message*> medidas;
  std::vector<MedidaDoTexto> tokens;
  for (const auto& m : mensagens) {
    if (conversa && m.conversationId != conversa->id()) continue;
    if (m.status == "failed" || m.status == "queued") continue;
    const MedidaDoTexto t = motorDeTurnos(a)._medidaDoTexto(m);
    if (t.interno) continue;
    medidas.push_back(&m);
    tokens.push_back(t);
  }

  const Message* ultimoResumo = nullptr;
  std::optional<std::int64_t> relatado;
  for (std::size_t i = 0; i < medidas.size(); ++i) {
    const Message& m = *medidas[i];
    if (viva(m)) {
      u.mensagens += tokens[i].tokens;
      ++u.nMensagens;
    }
    if (m.compacted) ++u.nResumidas;
    if (m.role == "summary" && !base::aparar(m.text()).empty()) ultimoResumo = &m;
    if (m.role == "assistant") {
      if (auto r = m.tokensContexto(); r && *r > 0) relatado = *r;
    }
  }
  if (ultimoResumo) u.resumo = estimarTokens(ultimoResumo->text());

  // Each system text once, however many places carry it.
  std::vector<std::string> sistemas{promptDaPersonalidade(tomPersonalidadeDe(nucleo(a).store.personalidade()),
                                                          nucleo(a).store.personalidadePersonalizada())};
  if (conversa) sistemas.push_back(conversa->systemPrompt);
  if (const ProviderProfile* p = provedoresEMotores(a).provedorDaConversa(conversa))
    sistemas.push_back(p->systemPrompt);
  std::set<std::string> vistos;
  std::int64_t sistemaEstimado = 0;
  for (auto& s : sistemas) {
    s = base::aparar(s);
    if (s.empty() || !vistos.insert(s).second) continue;
    sistemaEstimado += estimarTokens(s);
  }

  u.medido = relatado.has_value();
  u.sistema = sistemaEstimado;
  if (relatado) u.sistema = std::min(std::max(*relatado - u.resumo - u.mensagens, sistemaEstimado), kTetoDoSistema);
  u.total = u.resumo + u.mensagens + u.sistema;
  if (relatado) u.total = std::max(u.total, *relatado);

  std::string qual = modelo.value_or(std::string());
  if (!modelo && conversa) qual = conversa->model;
  u.janela = janelaContextoDoModelo(qual).value_or(0);

  std::set<std::string> ferramentasVistas;
  std::set<std::string> arquivosVistos;
  for (const Message* m : medidas) {
    for (const auto& acao : m->acoes) {
      std::string rotulo = base::aparar(acao.rotulo());
      if (rotulo.empty()) rotulo = base::aparar(acao.ferramenta());
      acrescentarUnico(u.ferramentas, ferramentasVistas, std::move(rotulo));
    }
    for (const auto& doc : m->docs()) {
      acrescentarUnico(u.arquivos, arquivosVistos, base::aparar(doc.nome().value_or("")));
    }
    for (const auto& img : m->images()) {
      acrescentarUnico(u.arquivos, arquivosVistos, base::aparar(ultimoSegmento(img.path().value_or(""))));
    }
  }
  u.nFerramentas = static_cast<std::int64_t>(u.ferramentas.size());
  u.nArquivos = static_cast<std::int64_t>(u.arquivos.size());
  u.fracao = fracaoDe(u.total, u.janela);
  u.livres = u.janela > 0 && u.janela - u.total >= 1 ? u.janela - u.total : 0;
  u.nMcps = static_cast<std::int64_t>(motorDeTurnos(a).mcpsAtivosDe(conversa).size());
  return u;
}

UsoContexto UsoDoContexto::usoContextoDe(const std::vector<Message>& mensagens) const {
  UsoContexto u;
  for (const auto& m : mensagens) {
    if (viva(m)) u.total += estimarTokens(m.text());
  }
  u.janela = janelaContextoDoModelo().value_or(0);
  u.fracao = fracaoDe(u.total, u.janela);
  return u;
}

UsoContexto UsoDoContexto::usoContexto() const { return usoContextoDe(nucleo(app()).messages); }

namespace {

// The model id the window and the managed-context rule read, and its entry.
struct ModeloDaCasa {
  std::string id;
  const nlohmann::ordered_json* entrada = nullptr;
};

std::optional<ModeloDaCasa> modeloDaCasa(const AppState& a, const std::string& modelo) {
  const ProviderProfile* ativo = provedoresEMotores(a).activeProvider();
  if (!ativo || !projetosRemotos(a).ehDaCasa(*ativo)) return std::nullopt;
  ModeloDaCasa r;
  if (!base::aparar(modelo).empty()) {
    r.id = modelo;
  } else if (nucleo(a).current && !base::aparar(nucleo(a).current->model).empty()) {
    r.id = nucleo(a).current->model;
  } else {
    r.id = ativo->model;
  }
  r.id = base::aparar(r.id);
  const auto& info = ativo->modelInfo.json();
  if (info.is_object()) {
    if (auto it = info.find(r.id); it != info.end() && it->is_object()) r.entrada = &*it;
  }
  return r;
}

} // namespace

std::optional<std::int64_t> UsoDoContexto::janelaContextoDoModelo(const std::string& modelo) const {
  const auto casa = modeloDaCasa(app(), modelo);
  if (!casa || !casa->entrada) return std::nullopt;
  const auto& e = *casa->entrada;
  const auto& limites = mapaOuVazio(e, "limits");
  const auto& meta = mapaOuVazio(e, "meta");
  const std::pair<const nlohmann::ordered_json*, const char*> candidatos[] = {
      {&e, "context_window"},       {&e, "context_length"},       {&limites, "context_window"},
      {&limites, "context_length"}, {&limites, "context"},        {&meta, "n_ctx"},
  };
  for (const auto& [mapa, chave] : candidatos) {
    auto it = mapa->find(chave);
    if (it == mapa->end()) continue;
    if (const std::int64_t n = inteiroPositivo(*it); n > 0) return n;
  }
  return std::nullopt;
}

bool UsoDoContexto::modeloGerenciaOProprioContexto(const std::string& modelo) const {
  const auto casa = modeloDaCasa(app(), modelo);
  if (!casa) return false;
  if (casa->entrada) {
    auto it = casa->entrada->find("forca_zu");
    if (it != casa->entrada->end() && it->is_boolean() && it->get<bool>()) return true;
  }
  static const std::set<std::string> proprios{"brenlo", "zu suporte", "tamsel_operador",
                                              "tamsel_operador.tamsel-operador", "zerezi-zu"};
  return proprios.contains(base::minusculas(casa->id));
}

std::int64_t UsoDoContexto::_tokensDasFerramentas(const std::vector<Message>& mensagens) {
  std::int64_t total = 0;
  for (const auto& m : mensagens) {
    if (!viva(m)) continue;
    for (const auto& acao : m.acoes) total += estimarTokens(acao.saida()) + estimarTokens(acao.diff());
  }
  return total;
}

std::size_t UsoDoContexto::trabalhosDoUsoPendentes() const { return trabalhos_.emAndamento(); }

} // namespace zerezi

#include "app/sincronizacao/conversas/duplicadas_juncao.hpp"

#include <glib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "app/estado/familias/duplicadas.hpp"
#include "base/texto.hpp"
#include "dazudirs/conversa_da_conta.hpp"

namespace zerezi {
namespace {

constexpr std::size_t kLimiteDaFala = 400;

// The white space of the person's text the way a browser's text field
// would collapse it, Unicode spaces included.
bool ehEspaco(gunichar c) {
  switch (c) {
  case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
  case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
    return true;
  default:
    return c >= 0x2000 && c <= 0x200A;
  }
}

std::string espacosColapsados(const std::string& texto) {
  const std::string valido = base::utf8Leniente(texto);
  std::string saida;
  saida.reserve(valido.size());
  bool emEspaco = false;
  for (const char* p = valido.c_str(); *p;) {
    const char* proximo = g_utf8_next_char(p);
    if (ehEspaco(g_utf8_get_char(p))) {
      emEspaco = true;
    } else {
      if (emEspaco && !saida.empty()) saida += ' ';
      emEspaco = false;
      saida.append(p, proximo);
    }
    p = proximo;
  }
  return saida;
}

bool temIdRemoto(const Conversation& c) { return !base::aparar(c.remoteId.value_or("")).empty(); }

std::string chaveDaMensagem(const Message& m) { return m.role + "|" + falaComparavel(m.text()); }

std::string chaveDeOrigem(const Message& m, const std::string& id) { return m.conversationId + "|" + id; }

} // namespace

bool podeSerGemeaPendente(const Conversation& conversa, const std::string& dono) {
  return conversa.sincroniza && !conversa.segundoPlano && !temIdRemoto(conversa) &&
         (conversa.conta.empty() || conversa.conta == dono);
}

std::string falaComparavel(const std::string& texto) {
  return base::cortarUtf16(base::minusculas(espacosColapsados(texto)), kLimiteDaFala);
}

bool mesmasFalas(const std::string& x, const std::string& y) {
  const std::string a = falaComparavel(x);
  const std::string b = falaComparavel(y);
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  // A prompt cut short by one side still counts when enough of it is left.
  if (base::comprimentoUtf16(a) >= 12 && b.rfind(a, 0) == 0) return true;
  if (base::comprimentoUtf16(b) >= 12 && a.rfind(b, 0) == 0) return true;
  return false;
}

std::string primeiraFalaDaPessoa(const std::vector<Message>& mensagens) {
  for (const auto& m : mensagens) {
    if (m.role != "user") continue;
    std::string texto = m.text();
    if (!texto.empty()) return texto;
  }
  return {};
}

QuemFica quemFica(const Conversation& a, const Conversation& b) {
  const bool ra = temIdRemoto(a);
  const bool rb = temIdRemoto(b);
  if (ra != rb) return ra ? QuemFica{b, a} : QuemFica{a, b};
  if (b.createdAt < a.createdAt) return {b, a};
  return {a, b};
}

bool ehResiduoDeDazudirAntiga(const Conversation& a, const Conversation& b) {
  const bool da = conversa_da_conta::ehConversaDeDazudir(a.id());
  const bool db = conversa_da_conta::ehConversaDeDazudir(b.id());
  if (da == db) return false;
  return (da ? a : b).origem == "dazudir";
}

std::vector<Message> juntarHistoricos(const std::string& idDaMantida, const std::vector<Message>& daQueSai,
                                      const std::vector<Message>& daQueFica) {
  const bool saiEhBase = daQueSai.size() > daQueFica.size();
  const auto& base = saiEhBase ? daQueSai : daQueFica;
  const auto& outra = saiEhBase ? daQueFica : daQueSai;

  // Base messages by key, in order; each absorbs at most one copy.
  std::map<std::string, std::vector<std::size_t>> basePorChave;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (!falaComparavel(base[i].text()).empty()) basePorChave[chaveDaMensagem(base[i])].push_back(i);
  }
  std::vector<bool> pareada(base.size(), false);
  std::vector<const Message*> resultado;
  for (const auto& m : base) resultado.push_back(&m);
  // A left-out copy → the base message that stands for it, so replies to the copy follow.
  std::map<std::string, std::size_t> parceiroDaCopia;
  for (const auto& m : outra) {
    std::optional<std::size_t> par;
    if (!falaComparavel(m.text()).empty()) {
      auto it = basePorChave.find(chaveDaMensagem(m));
      if (it != basePorChave.end()) {
        for (std::size_t i : it->second) {
          if (pareada[i]) continue;
          if (base[i].id() == m.id()) {
            par = i;
            break;
          }
          if (!par) par = i;
        }
      }
    }
    if (par) {
      pareada[*par] = true;
      parceiroDaCopia[chaveDeOrigem(m, m.id())] = *par;
    } else {
      resultado.push_back(&m);
    }
  }

  // The kept conversation's messages keep their ids; the others move aside when theirs is taken.
  std::set<std::string> tomados;
  std::vector<std::string> novos(resultado.size());
  for (std::size_t i = 0; i < resultado.size(); ++i) {
    const Message& m = *resultado[i];
    if (m.conversationId == idDaMantida && tomados.insert(m.id()).second) novos[i] = m.id();
  }
  for (std::size_t i = 0; i < resultado.size(); ++i) {
    if (!novos[i].empty()) continue;
    std::string id = resultado[i]->id() + "~j";
    while (tomados.count(id)) id += "~";
    tomados.insert(id);
    novos[i] = id;
  }
  std::map<std::string, std::string> novoPorOrigem;
  std::map<const Message*, std::string> novoDe;
  for (std::size_t i = 0; i < resultado.size(); ++i) {
    novoPorOrigem[chaveDeOrigem(*resultado[i], resultado[i]->id())] = novos[i];
    novoDe[resultado[i]] = novos[i];
  }
  for (const auto& [origem, i] : parceiroDaCopia) novoPorOrigem[origem] = novoDe[&base[i]];

  std::vector<Message> juntas;
  juntas.reserve(resultado.size());
  for (std::size_t i = 0; i < resultado.size(); ++i) {
    const Message& m = *resultado[i];
    Linha linha = m.toRow();
    linha["id"] = novos[i];
    linha["conversation_id"] = idDaMantida;
    std::optional<std::string> pai;
    if (m.parentId) {
      auto it = novoPorOrigem.find(chaveDeOrigem(m, *m.parentId));
      pai = it != novoPorOrigem.end() ? it->second : *m.parentId;
    }
    linha["parent_id"] = valorDeLinha(pai);
    juntas.push_back(Message::fromRow(linha));
  }
  std::stable_sort(juntas.begin(), juntas.end(),
                   [](const Message& a, const Message& b) { return a.createdAt < b.createdAt; });
  return juntas;
}

std::string resumoDaJuncao(const std::string& caminho, const std::string& criterio, int pares) {
  return "conversa duplicada juntada: caminho=" + caminho + " criterio=" + criterio +
         " pares=" + std::to_string(pares);
}

} // namespace zerezi

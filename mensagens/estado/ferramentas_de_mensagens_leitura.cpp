// The four reading tools: the conversation list, one conversation, the
// search and one day's messages.
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/ferramentas_de_mensagens.hpp"
#include "mensagens/estado/ferramentas_de_mensagens_apoio.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"

namespace zerezi {

namespace fm = ferramentas_de_mensagens;
using nlohmann::ordered_json;

namespace {

std::string juntarLinhas(const std::vector<std::string>& linhas) {
  std::string r;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) r += '\n';
    r += linhas[i];
  }
  return r;
}

std::string textoDaAtribuicao(const std::optional<ValorJson>& a, const char* campo) {
  if (!a || !a->json().is_object()) return {};
  auto it = a->json().find(campo);
  if (it == a->json().end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

base::Tarefa<FerramentasDeMensagens::Resultado> FerramentasDeMensagens::_listar(ordered_json args,
                                                                                SessaoDeMensagens sessao) {
  std::string filtro = fm::texto(args, "filtro");
  if (filtro.empty()) filtro = "todas";
  const int limite = fm::inteiro(args, "limite", 20, 1, 50);
  auto leitura = _candidatas(sessao);
  auto todas = co_await std::move(leitura);
  const std::string eu = sessao.conta();
  std::vector<std::string> linhas;
  for (const auto& c : todas) {
    if (static_cast<int>(linhas.size()) >= limite) break;
    const auto atribuida = estado().atribuidaA(c.contaId, c.id);
    if (filtro == "nao_lidas" && c.naoLidas < 1) continue;
    if (filtro == "atribuidas_a_mim" && (eu.empty() || textoDaAtribuicao(atribuida, "id") != eu)) continue;
    const std::string lida = c.naoLidas < 1 ? std::string("lida") : std::to_string(c.naoLidas) + " não lida(s)";
    std::string linha = "- " + c.nome() + " (id " + c.id + ", conta " + c.contaId + ", " + _conta(c.contaId) + ") · " +
                        lida + " · " + _hora(c.ultimoEm) + " · " + (c.previaMinha ? "Você: " : "") + c.previa;
    if (atribuida) linha += " · atribuída a " + textoDaAtribuicao(atribuida, "nome");
    linhas.push_back(std::move(linha));
  }
  if (linhas.empty()) co_return Resultado{true, "Nenhuma conversa", "Nenhuma conversa nesse filtro neste aparelho."};
  const std::string rotulo = "Listou " + std::to_string(linhas.size()) + " conversas";
  co_return Resultado{true, rotulo, juntarLinhas(linhas)};
}

base::Tarefa<FerramentasDeMensagens::Resultado> FerramentasDeMensagens::_ler(ordered_json args,
                                                                             SessaoDeMensagens sessao) {
  auto busca = _achar(args, sessao);
  const ConversaMsg c = co_await std::move(busca);
  const int limite = fm::inteiro(args, "limite", 60, 1, 200);
  auto abertura = _bancoAberto(sessao);
  auto b = co_await std::move(abertura);
  std::vector<MensagemMsg> ms;
  if (b) {
    auto leitura = b->mensagens(c.contaId, c.id, limite);
    ms = co_await std::move(leitura);
    sessao.conferir();
  }
  std::string janela;
  if (Mensageiros::de(c.canal())->temJanela24h()) {
    const std::int64_t s = c.janelaS(_agora());
    janela = s < 1 ? std::string("Janela de 24 h FECHADA: só modelo aprovado.")
                   : "Janela de 24 h aberta (fecha em " + std::to_string((s + 3599) / 3600) + " h).";
  }
  const std::string nome = c.nome();
  std::vector<std::string> linhas{"Conversa com " + nome + " (id " + c.id + ", conta " + c.contaId + ", " +
                                  _conta(c.contaId) + "). " + janela};
  if (ms.empty()) linhas.emplace_back("(sem mensagens neste aparelho)");
  for (const auto& m : ms) linhas.push_back(_linha(m, nome));
  co_return Resultado{true, "Leu " + std::to_string(ms.size()) + " mensagens de " + nome, juntarLinhas(linhas)};
}

base::Tarefa<FerramentasDeMensagens::Resultado> FerramentasDeMensagens::_buscar(ordered_json args,
                                                                                SessaoDeMensagens sessao) {
  const std::string consulta = fm::texto(args, "consulta");
  const int limite = fm::inteiro(args, "limite", 20, 1, 40);
  auto abertura = _bancoAberto(sessao);
  auto b = co_await std::move(abertura);
  if (!b) throw std::runtime_error("banco local indisponível");
  auto busca = b->buscar(consulta, estado().idsDasContas(), limite);
  const auto achados = co_await std::move(busca);
  sessao.conferir();
  if (achados.empty()) co_return Resultado{true, "Nada encontrado", "Nada encontrado."};
  std::vector<std::string> linhas;
  for (const auto& [c, m] : achados) {
    if (m) {
      linhas.push_back("- " + c.nome() + " (id " + c.id + "): " + _linha(*m, c.nome()));
    } else {
      linhas.push_back("- conversa " + c.nome() + " (id " + c.id + ", conta " + c.contaId + ")");
    }
  }
  co_return Resultado{true, "Achou " + std::to_string(achados.size()), juntarLinhas(linhas)};
}

base::Tarefa<FerramentasDeMensagens::Resultado> FerramentasDeMensagens::_doDia(ordered_json args,
                                                                               SessaoDeMensagens sessao) {
  const int diasAtras = fm::inteiro(args, "dias_atras", 0, 0, 30);
  const std::int64_t inicio = _inicioDoDia(_agora(), diasAtras);
  const std::int64_t fim = inicio + 86400;
  auto abertura = _bancoAberto(sessao);
  auto b = co_await std::move(abertura);
  if (!b) throw std::runtime_error("banco local indisponível");
  // One more than shown tells whether the day was cut.
  auto leitura = b->entre(inicio, fim, estado().idsDasContas(), kMaximoDoDia + 1);
  auto ms = co_await std::move(leitura);
  sessao.conferir();
  const bool cortado = static_cast<int>(ms.size()) > kMaximoDoDia;
  if (cortado) ms.resize(kMaximoDoDia);
  if (ms.empty()) co_return Resultado{true, "Dia vazio", "Nenhuma mensagem nesse dia."};

  // Groups in the order of their first message; the read is already in time order.
  std::vector<std::string> ordem;
  std::map<std::string, std::vector<const MensagemMsg*>> grupos;
  for (const auto& m : ms) {
    const std::string chave = m.contaId + "|" + m.conversaId; // as ConversaMsg::chave
    auto [it, novo] = grupos.try_emplace(chave);
    if (novo) ordem.push_back(chave);
    it->second.push_back(&m);
  }
  // The names come from one read of the accounts' conversations, not one read per group.
  auto leituraDosNomes = b->conversas(estado().idsDasContas());
  const auto conversas = co_await std::move(leituraDosNomes);
  sessao.conferir();
  std::map<std::string, std::string> nomes;
  for (const auto& c : conversas)
    if (grupos.contains(c.chave())) nomes.emplace(c.chave(), c.nome());
  std::vector<std::string> linhas;
  for (const auto& chave : ordem) {
    const auto& grupo = grupos[chave];
    const MensagemMsg& primeira = *grupo.front();
    auto nome = nomes.find(chave);
    if (nome == nomes.end()) {
      // A conversation without activity is not in that list; it may still be stored.
      auto leituraDaConversa = b->conversa(primeira.contaId, primeira.conversaId);
      const auto c = co_await std::move(leituraDaConversa);
      sessao.conferir();
      nome = nomes.emplace(chave, c ? c->nome() : primeira.conversaId).first;
    }
    linhas.push_back("## " + nome->second + " (id " + primeira.conversaId + ", conta " + primeira.contaId + ")");
    for (const MensagemMsg* m : grupo) linhas.push_back(_linha(*m, nome->second));
  }
  if (cortado) {
    const std::string n = std::to_string(kMaximoDoDia);
    linhas.push_back("(O dia passa de " + n + " mensagens neste aparelho: estas são só as " + n +
                     " primeiras. Para o resto, leia cada conversa com mensagens_ler_conversa.)");
  }
  co_return Resultado{true, std::to_string(ms.size()) + " mensagens do dia", juntarLinhas(linhas)};
}

} // namespace zerezi

#include "mensagens/estado/ferramentas_de_mensagens.hpp"

#include <glib.h>

#include <cctype>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/ferramentas_de_mensagens_apoio.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"

namespace zerezi {

namespace {

using nlohmann::ordered_json;

struct _Ferramenta {
  const char* nome;
  std::string descricao;
  ordered_json propriedades;
  std::vector<std::string> obrigatorios;
};

ordered_json textoCom(const char* descricao) { return {{"type", "string"}, {"description", descricao}}; }
ordered_json inteiroEntre(int minimo, int maximo) {
  return {{"type", "integer"}, {"minimum", minimo}, {"maximum", maximo}};
}

const std::vector<_Ferramenta>& _ferramentas() {
  static const std::vector<_Ferramenta> c = [] {
    ordered_json dias = inteiroEntre(0, 30);
    dias["description"] = "0 = hoje, 1 = ontem\u2026";
    return std::vector<_Ferramenta>{
        {"mensagens_listar_conversas",
         "Lista as conversas da caixa Mensagens da pessoa (WhatsApp Business e outros mensageiros conectados), da "
         "mais recente para a mais antiga, com canal, conta, nome, não lidas, hora e a última mensagem. Use para "
         "\"quem me mandou mensagem\", \"tenho mensagens não lidas?\".",
         ordered_json{{"filtro",
                       {{"type", "string"},
                        {"enum", {"todas", "nao_lidas", "atribuidas_a_mim"}},
                        {"description", "Quais conversas (padrão: todas)."}}},
                      {"limite", inteiroEntre(1, 50)}},
         {}},
        {"mensagens_ler_conversa",
         "Lê as últimas mensagens de UMA conversa (com hora, quem falou e as notas internas da equipe marcadas como "
         "[nota interna]). Passe o id ou o nome do contato como aparece na lista.",
         ordered_json{{"conversa", textoCom("Id (número) ou nome do contato.")},
                      {"conta", textoCom("Id da conta (opcional, quando o contato está em mais de uma).")},
                      {"limite", inteiroEntre(1, 200)}},
         {"conversa"}},
        {"mensagens_buscar",
         "Procura nas conversas guardadas neste aparelho por nome ou por texto.",
         ordered_json{{"consulta", textoCom("Palavras a procurar.")}, {"limite", inteiroEntre(1, 40)}},
         {"consulta"}},
        {"mensagens_do_dia",
         "Traz todas as mensagens de um dia (padrão: hoje), agrupadas por conversa, para você resumir o dia da "
         "pessoa: quem falou, o que pediram e o que falta responder.",
         ordered_json{{"dias_atras", dias}},
         {}},
        {"mensagens_rascunhar",
         "Deixa um RASCUNHO de resposta pronto no campo da conversa, para a pessoa revisar e enviar ela mesma. Não "
         "envia nada.",
         ordered_json{{"conversa", textoCom("Id ou nome do contato.")},
                      {"conta", textoCom("Id da conta (opcional).")},
                      {"texto", textoCom("O rascunho.")}},
         {"conversa", "texto"}},
        {"mensagens_enviar",
         "Envia uma mensagem de texto a um contato pela conta conectada. A pessoa SEMPRE vê a prévia e confirma "
         "antes; se ela recusar, nada sai. Só use quando ela pedir para enviar. Fora da janela de 24 horas do "
         "WhatsApp não envia (a regra da Meta pede modelo aprovado).",
         ordered_json{{"conversa", textoCom("Id ou nome do contato.")},
                      {"conta", textoCom("Id da conta (opcional).")},
                      {"texto", textoCom("A mensagem exata.")}},
         {"conversa", "texto"}},
    };
  }();
  return c;
}

bool algumaResponde(const MensagensEstado& e) {
  for (const auto& c : e.contas())
    if (c.possoResponder()) return true;
  return false;
}

std::string digitos(const std::string& s) {
  std::string r;
  for (char ch : s)
    if (ch >= '0' && ch <= '9') r += ch;
  return r;
}

} // namespace

namespace ferramentas_de_mensagens {

std::string texto(const ordered_json& args, const char* nome) {
  if (!args.is_object()) return {};
  auto it = args.find(nome);
  if (it == args.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

int inteiro(const ordered_json& args, const char* nome, int padrao, int minimo, int maximo) {
  long long v = padrao;
  if (args.is_object()) {
    auto it = args.find(nome);
    if (it != args.end() && !it->is_null()) {
      // A number sent as text is a wrong call, as any other type.
      if (!it->is_number()) throw std::invalid_argument(std::string(nome) + " não é número");
      v = it->is_number_float() ? static_cast<long long>(it->get<double>()) : it->get<long long>();
    }
  }
  if (v < minimo) v = minimo;
  if (v > maximo) v = maximo;
  return static_cast<int>(v);
}

std::string nomeDoCanal(const std::string& contaId) {
  return Mensageiros::de(contaId.substr(0, contaId.find(':')))->nome();
}

} // namespace ferramentas_de_mensagens

FerramentasDeMensagens& FerramentasDeMensagens::instance() {
  static FerramentasDeMensagens f;
  return f;
}

MensagensEstado& FerramentasDeMensagens::estado() const { return estado_ ? *estado_ : MensagensEstado::instance(); }

std::int64_t FerramentasDeMensagens::_agora() const {
  return agora ? agora() : static_cast<std::int64_t>(g_get_real_time() / G_USEC_PER_SEC);
}

std::vector<FerramentaSpec> FerramentasDeMensagens::especs() const {
  const MensagensEstado& e = estado();
  if (!e.visivel()) return {};
  if (Permissoes::instance().de(Capacidade::mensagens) == Permissao::negar) return {};
  const bool responde = algumaResponde(e);
  std::vector<FerramentaSpec> r;
  for (const auto& f : _ferramentas()) {
    if (!responde && escreve(f.nome)) continue;
    ordered_json esquema{{"type", "object"}, {"properties", f.propriedades}, {"required", f.obrigatorios}};
    r.push_back(FerramentaSpec{f.nome, f.descricao, ValorJson(std::move(esquema))});
  }
  return r;
}

bool FerramentasDeMensagens::escreve(const std::string& nome) {
  return nome == "mensagens_enviar" || nome == "mensagens_rascunhar";
}

base::Tarefa<FerramentasDeMensagens::Resultado> FerramentasDeMensagens::executar(std::string nome,
                                                                                 ordered_json argumentos) {
  if (!estado().visivel()) {
    co_return Resultado{false, "Mensagens não conectado",
                        "Nenhum mensageiro está conectado. A pessoa conecta o WhatsApp Business em Ajustes › "
                        "Conexões."};
  }
  std::exception_ptr falha;
  try {
    if (Permissoes::instance().de(Capacidade::mensagens) == Permissao::negar) {
      co_return Resultado{false, "Mensagens bloqueado", "O acesso às Mensagens está bloqueado nas permissões."};
    }
    auto rodada = _rodar(std::move(nome), std::move(argumentos), MensagensApi::capturarSessao());
    co_return co_await std::move(rodada);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const EdicaoEncerrada&) {
    // A stopped turn is not a failure the model should work around.
    throw;
  } catch (const SemPermissao&) {
    co_return Resultado{false, "Não autorizado", "A pessoa não autorizou. Nada foi lido nem enviado."};
  } catch (const RecusaDaFerramentaDeMensagens& e) {
    co_return Resultado{false, "Falhou", std::string("Falhou: ") + e.what()};
  } catch (...) {
    falha = std::current_exception();
  }
  co_return Resultado{false, "Falhou", "Falhou: " + textoDoErroDeMensagens(falha)};
}

base::Tarefa<FerramentasDeMensagens::Resultado> FerramentasDeMensagens::_rodar(std::string n, ordered_json args,
                                                                               SessaoDeMensagens sessao) {
  namespace fm = ferramentas_de_mensagens;
  auto& p = Permissoes::instance();
  using Passo = base::Tarefa<Resultado> (FerramentasDeMensagens::*)(ordered_json, SessaoDeMensagens);
  Passo passo = nullptr;
  // What is read asks for the messages right first, saying what it reads;
  // drafting and sending ask on their own.
  std::optional<std::string> leitura;
  if (n == "mensagens_listar_conversas") {
    passo = &FerramentasDeMensagens::_listar;
    leitura = "listar conversas";
  } else if (n == "mensagens_ler_conversa") {
    passo = &FerramentasDeMensagens::_ler;
    leitura = "ler a conversa " + fm::texto(args, "conversa");
  } else if (n == "mensagens_buscar") {
    passo = &FerramentasDeMensagens::_buscar;
    leitura = "buscar \"" + fm::texto(args, "consulta") + "\"";
  } else if (n == "mensagens_do_dia") {
    passo = &FerramentasDeMensagens::_doDia;
    leitura = "mensagens do dia";
  } else if (n == "mensagens_rascunhar") {
    passo = &FerramentasDeMensagens::_rascunhar;
  } else if (n == "mensagens_enviar") {
    passo = &FerramentasDeMensagens::_enviar;
  }
  if (passo) {
    if (leitura) {
      auto gate = p.exigir(Capacidade::mensagens, *leitura);
      co_await std::move(gate);
    }
    auto t = (this->*passo)(std::move(args), std::move(sessao));
    co_return co_await std::move(t);
  }
  co_return Resultado{false, "Desconhecida", "Ferramenta desconhecida: " + n + "."};
}

// ---- finding one conversation ----

base::Tarefa<std::shared_ptr<BancoMensagens>> FerramentasDeMensagens::_bancoAberto(const SessaoDeMensagens& sessao) {
  auto abertura = estado().banco(&sessao);
  auto b = co_await std::move(abertura);
  sessao.conferir();
  co_return b;
}

base::Tarefa<std::vector<ConversaMsg>> FerramentasDeMensagens::_candidatas(const SessaoDeMensagens& sessao) {
  auto abertura = _bancoAberto(sessao);
  auto b = co_await std::move(abertura);
  if (!b) co_return std::vector<ConversaMsg>{};
  auto leitura = b->conversas(estado().idsDasContas());
  auto r = co_await std::move(leitura);
  sessao.conferir();
  co_return r;
}

base::Tarefa<ConversaMsg> FerramentasDeMensagens::_achar(const ordered_json& args, const SessaoDeMensagens& sessao) {
  namespace fm = ferramentas_de_mensagens;
  const std::string consulta = base::aparar(fm::texto(args, "conversa"));
  const std::string conta = base::aparar(fm::texto(args, "conta"));
  if (consulta.empty()) throw RecusaDaFerramentaDeMensagens("Diga qual conversa.");
  auto leitura = _candidatas(sessao);
  auto todas = co_await std::move(leitura);
  if (!conta.empty()) std::erase_if(todas, [&](const ConversaMsg& c) { return c.contaId != conta; });

  const std::string soDigitos = digitos(consulta);
  std::vector<ConversaMsg> achadas;
  for (const auto& c : todas)
    if (c.id == consulta || (soDigitos.size() >= 8 && c.id == soDigitos)) achadas.push_back(c);
  if (achadas.empty()) {
    const std::string q = base::minusculas(consulta);
    for (const auto& c : todas)
      if (base::minusculas(c.nome()) == q) achadas.push_back(c);
    if (achadas.empty())
      for (const auto& c : todas)
        if (base::minusculas(c.nome()).find(q) != std::string::npos) achadas.push_back(c);
  }
  if (achadas.size() == 1) co_return achadas.front();
  if (achadas.empty()) throw RecusaDaFerramentaDeMensagens("Não achei a conversa \"" + consulta + "\" neste aparelho.");
  std::string lista;
  for (std::size_t i = 0; i < achadas.size() && i < 5; ++i) {
    if (i) lista += "; ";
    lista += achadas[i].nome() + " (id " + achadas[i].id + ", conta " + achadas[i].contaId + ")";
  }
  throw RecusaDaFerramentaDeMensagens("Mais de uma conversa combina com \"" + consulta + "\": " + lista +
                                      ". Passe o id e a conta.");
}

// ---- pieces of the output ----

std::string FerramentasDeMensagens::_hora(std::int64_t ts) {
  GDateTime* d = g_date_time_new_from_unix_local(ts);
  if (!d) return "--/-- --:--";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d", g_date_time_get_day_of_month(d), g_date_time_get_month(d),
                g_date_time_get_hour(d), g_date_time_get_minute(d));
  g_date_time_unref(d);
  return buf;
}

std::int64_t FerramentasDeMensagens::_inicioDoDia(std::int64_t agora, int diasAtras) {
  GDateTime* d = g_date_time_new_from_unix_local(agora);
  if (!d) return agora;
  GDateTime* meiaNoite = g_date_time_new_local(g_date_time_get_year(d), g_date_time_get_month(d),
                                               g_date_time_get_day_of_month(d), 0, 0, 0);
  g_date_time_unref(d);
  GDateTime* dia = g_date_time_add_days(meiaNoite, -diasAtras);
  g_date_time_unref(meiaNoite);
  const std::int64_t r = g_date_time_to_unix(dia);
  g_date_time_unref(dia);
  return r;
}

std::string FerramentasDeMensagens::_conta(const std::string& contaId) const {
  const ContaMensageiro* c = estado().contaMensageiro(contaId);
  return ferramentas_de_mensagens::nomeDoCanal(contaId) + " · " + (c ? c->apelido() : contaId);
}

std::string FerramentasDeMensagens::_linha(const MensagemMsg& m, const std::string& nomeDoContato) {
  std::string autor;
  const std::string tipo = m.autorEfetivo();
  if (m.interna) {
    autor = "[nota interna de " + (m.porNome.empty() ? std::string("você") : m.porNome) + "]";
  } else if (tipo == "ia") {
    autor = m.porNome.empty() ? std::string("IA") : "IA (" + m.porNome + ")";
  } else if (tipo != "visitante") {
    autor = m.porNome.empty() ? std::string("Eu") : "Eu (" + m.porNome + ")";
  } else {
    autor = nomeDoContato;
  }
  return _hora(m.ts) + " " + autor + ": " + m.previa();
}

} // namespace zerezi

// The desk's own texts, its failure texts, label colours and the readers of
// the snapshot's records.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendimento_modelos.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"
#include "mensagens/estado/mensagens_api.hpp"

namespace atendimento_textos_teste {
namespace {

using Json = nlohmann::ordered_json;
using zerezi::textoAtendimento;
using zerezi::textoErroAtendimento;

TEST(TextosDoAtendimento, TranslateIntoEnglishAndJapaneseOnly) {
  struct Caso {
    const char* pt;
    const char* en;
    const char* ja;
  } casos[] = {
      {"Salvar", "Save", "保存"},
      {"Adiar", "Snooze", "スヌーズ"},
      {"Reativar", "Unsnooze", "スヌーズ解除"},
      {"urgente", "Urgent", "緊急"},
      {"Seg", "Mon", "月"},
      {"Primeira resposta (min)", "First reply (min)", "初回返信（分）"},
      {"Variáveis: {nome}, {agente}, {empresa}", "Variables: {nome}, {agente}, {empresa}",
       "変数：{nome}、{agente}、{empresa}"},
      {"IDs separados por vírgula", "IDs separated by commas", "カンマ区切りのID"},
      {"O atendimento ainda não está ativo nesta caixa.", "The service desk is not active for this inbox yet.",
       "この受信箱ではサポートがまだ有効になっていません。"},
      {"min", "min", "分"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(textoAtendimento(c.pt, "en"), c.en) << c.pt;
    EXPECT_EQ(textoAtendimento(c.pt, "ja"), c.ja) << c.pt;
    EXPECT_EQ(textoAtendimento(c.pt, "es"), c.pt) << c.pt;
    EXPECT_EQ(textoAtendimento(c.pt, "pt"), c.pt) << c.pt;
  }
  // The key is the exact source: another case or a text not in the table stays.
  for (const char* fora : {"salvar", "Urgente", "Texto que não existe", ""})
    for (const char* idioma : {"en", "ja", "es"}) EXPECT_EQ(textoAtendimento(fora, idioma), fora);
}

TEST(TextosDoAtendimento, EverySourceTheScreensUseHasBothTranslations) {
  // The sources of the desk's failures, chips and filter panel.
  const char* fontes[] = {"Tentar de novo",
                          "Parte dos dados não carregou",
                          "Entre novamente na sua conta Zerezi.",
                          "Você não tem permissão para esta ação.",
                          "Não foi possível confirmar esta ação. Atualize os dados antes de tentar novamente.",
                          "Todas",
                          "Atrasadas",
                          "Adiadas",
                          "Etiquetas",
                          "SLA atrasado",
                          "Conversa adiada",
                          "Conversa resolvida",
                          "Recurso indisponível ou sem permissão."};
  for (const char* f : fontes) {
    EXPECT_NE(textoAtendimento(f, "en"), f) << f;
    EXPECT_NE(textoAtendimento(f, "ja"), f) << f;
    EXPECT_NE(textoAtendimento(f, "en"), textoAtendimento(f, "ja")) << f;
  }
}

// The literals a desk screen hands to its translator: textoAtendimento and
// the screens' short forms of it (a, tr, tx). Each side of a ?: counts; an
// argument that is no bare literal (a call, a variable) is skipped.
struct TextoDaTela {
  std::string arquivo;
  std::string texto;
};

std::string lerArquivo(const std::filesystem::path& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The literal starting at `s[i]` (a '"'), its escapes kept as written;
// `i` ends past it.
std::string literal(const std::string& s, std::size_t& i) {
  std::string r;
  for (++i; i < s.size() && s[i] != '"'; ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) r += s[i++];
    r += s[i];
  }
  ++i;
  return r;
}

// Adjacent literals and nothing else, joined; none otherwise.
std::optional<std::string> soLiterais(const std::string& parte) {
  std::string r;
  bool algum = false;
  for (std::size_t i = 0; i < parte.size();) {
    if (std::isspace(static_cast<unsigned char>(parte[i]))) {
      ++i;
    } else if (parte[i] == '"') {
      r += literal(parte, i);
      algum = true;
    } else {
      return std::nullopt;
    }
  }
  if (!algum) return std::nullopt;
  return r;
}

std::vector<TextoDaTela> textosDasTelas(const std::filesystem::path& pasta) {
  std::vector<TextoDaTela> r;
  for (const auto& e : std::filesystem::directory_iterator(pasta)) {
    if (e.path().extension() != ".cpp") continue;
    const std::string s = lerArquivo(e.path());
    // The desk page's and the editor's parts translate through their own a().
    const bool daMesa = s.find("textoAtendimento") != std::string::npos ||
                        s.find("atendimento_page_privado.hpp") != std::string::npos ||
                        s.find("editor_atendimento_privado.hpp") != std::string::npos;
    if (!daMesa) continue;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '"') {
        literal(s, i);
        --i;
        continue;
      }
      if (s.compare(i, 2, "//") == 0) {
        i = s.find('\n', i);
        if (i == std::string::npos) break;
        continue;
      }
      std::size_t inicio = i;
      while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
      const std::string nome = s.substr(inicio, i - inicio);
      if (nome.empty()) continue;
      const bool membro = inicio > 0 && (std::isalnum(static_cast<unsigned char>(s[inicio - 1])) ||
                                         s[inicio - 1] == '_' || s[inicio - 1] == ':');
      const bool tradutor = nome == "textoAtendimento" || nome == "a" || nome == "tr" || nome == "tx";
      if (membro || !tradutor || i >= s.size() || s[i] != '(') {
        --i;
        continue;
      }
      // The first argument, split at the top level's ? and : (not ::).
      std::vector<std::string> partes(1);
      int fundo = 0;
      for (std::size_t j = i + 1; j < s.size(); ++j) {
        const char c = s[j];
        if (c == '"') {
          const std::size_t de = j;
          literal(s, j);
          partes.back() += s.substr(de, j - de);
          --j;
          continue;
        }
        if (c == '(' || c == '[' || c == '{') ++fundo;
        if ((c == ')' || c == ']' || c == '}') && fundo-- == 0) break;
        if (c == ',' && fundo == 0) break;
        const bool duplo = c == ':' && ((j + 1 < s.size() && s[j + 1] == ':') || s[j - 1] == ':');
        if (fundo == 0 && (c == '?' || (c == ':' && !duplo))) {
          partes.emplace_back();
          continue;
        }
        partes.back() += c;
      }
      for (const auto& p : partes)
        if (auto texto = soLiterais(p)) r.push_back({e.path().filename().string(), *texto});
      --i;
    }
  }
  return r;
}

TEST(TextosDoAtendimento, EveryLiteralTheDeskScreensTranslateHasARow) {
  const std::filesystem::path raiz = ZEREZI_RAIZ;
  // The table's sources: the first literal of each row.
  const std::string tabela = lerArquivo(raiz / "mensagens/atendente/atendimento_textos.cpp");
  const auto de = tabela.find("kTextos[] = {");
  ASSERT_NE(de, std::string::npos);
  const auto ate = tabela.find("\n};", de);
  std::set<std::string> linhas;
  for (std::size_t i = tabela.find('{', de) + 1; i < ate; ++i) {
    if (tabela[i] != '{') continue;
    std::size_t j = tabela.find_first_not_of(" \n", i + 1);
    std::string fonte;
    while (j < ate && tabela[j] == '"') {
      fonte += literal(tabela, j);
      j = tabela.find_first_not_of(" \n", j);
    }
    linhas.insert(fonte);
  }
  ASSERT_GT(linhas.size(), 100u) << "the table was not read";

  const auto textos = textosDasTelas(raiz / "mensagens/telas");
  ASSERT_GT(textos.size(), 100u) << "the screens were not read";
  std::string faltam;
  for (const auto& t : textos)
    if (!linhas.contains(t.texto)) faltam += t.arquivo + ": \"" + t.texto + "\"\n";
  EXPECT_EQ(faltam, "") << "texts with no row, shown in Portuguese in English and Japanese";
}

TEST(TextosDoAtendimento, AFailureReadsByItsStatusAndType) {
  const std::string naoConfirmou = "Não foi possível confirmar esta ação. Atualize os dados antes de tentar novamente.";
  struct Caso {
    std::optional<int> status;
    const char* tipo;
    std::string texto;
  } casos[] = {
      {401, "qualquer", "Entre novamente na sua conta Zerezi."},
      {403, "atendimento_limite_diario", "Você não tem permissão para esta ação."},
      {400, "", "Revise os campos e tente novamente."},
      {422, "x", "Revise os campos e tente novamente."},
      {404, "", "Este item não está disponível. Atualize os dados."},
      {413, "", "O arquivo deve ter até 5 MB."},
      {429, "atendimento_limite_diario", "O limite diário de campanhas foi atingido."},
      {429, "", "O limite desta operação foi atingido. Tente mais tarde."},
      {409, "atendimento_campanha_nao_autorizada", "Confira o modelo aprovado e o consentimento dos destinatários."},
      {409, "conflito", naoConfirmou},
      {500, "atendimento_limite_diario", naoConfirmou},
      {std::nullopt, "", naoConfirmou},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(textoErroAtendimento(c.status, c.tipo, "pt"), c.texto) << c.status.value_or(0) << " " << c.tipo;
    EXPECT_EQ(textoErroAtendimento(c.status, c.tipo, "en"), textoAtendimento(c.texto, "en"));
  }
  EXPECT_EQ(textoErroAtendimento(401, "", "ja"), "Zereziアカウントに再度ログインしてください。");
  EXPECT_EQ(textoErroAtendimento(413, "", "en"), "The file must be 5 MB or smaller.");
}

TEST(CoresDasEtiquetas, AreOpaqueOnlyForAHashAndSixHexDigits) {
  const std::pair<const char*, std::optional<std::uint32_t>> casos[] = {
      {"#2563eb", 0xFF2563EBu}, {"#2563EB", 0xFF2563EBu},    {"#000000", 0xFF000000u},   {"2563EB", std::nullopt},
      {"#2563E", std::nullopt}, {"#2563EB00", std::nullopt}, {" #2563EB", std::nullopt}, {"#GG63EB", std::nullopt},
      {"blue", std::nullopt},   {"", std::nullopt}};
  for (const auto& [cor, esperada] : casos) EXPECT_EQ(zerezi::corDeEtiqueta(cor), esperada) << cor;
}

TEST(RegistrosDoAtendimento, MapasKeepsOnlyTheObjectsOfAList) {
  using zerezi::atendimento_modelos::mapas;
  EXPECT_EQ(mapas(Json::object()), Json::array());
  EXPECT_EQ(mapas(Json("texto")), Json::array());
  EXPECT_EQ(mapas(Json()), Json::array());
  EXPECT_EQ(mapas(Json::parse(R"([{"id":1}, 2, {"id":3}, null, "x"])")), Json::parse(R"([{"id":1},{"id":3}])"));
}

TEST(RegistrosDoAtendimento, TheFilterTestNeedsTheLabelAndTheExactTrueOfEachSwitch) {
  using zerezi::atendimento_modelos::atendeFiltro;
  const Json tudo = Json::parse(R"({"etiquetas": ["vip", 7], "adiada": true, "atrasada": true})");
  const Json texto = Json::parse(R"({"etiquetas": "vip", "adiada": "true", "atrasada": "true"})");
  const Json vazio = Json::object();
  struct Caso {
    const Json* registro;
    const char* etiqueta;
    bool adiadas, atrasadas, passa;
  } casos[] = {
      {&vazio, "", false, false, true},     {&texto, "", false, false, true},   {&tudo, "vip", false, false, true},
      {&tudo, "7", false, false, true},     {&tudo, "vi", false, false, false}, {&texto, "vip", false, false, false},
      {&tudo, "", true, true, true},        {&texto, "", false, true, false},   {&texto, "", true, false, false},
      {&vazio, "vip", false, false, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(atendeFiltro(*c.registro, c.etiqueta, {.adiadas = c.adiadas, .atrasadas = c.atrasadas}), c.passa)
        << c.registro->dump() << " " << c.etiqueta << c.adiadas << c.atrasadas;
}

zerezi::RetratoAtendimento retrato(const char* texto) {
  return zerezi::RetratoAtendimento::deMapa(zerezi::ValorJson(Json::parse(texto)));
}

TEST(RetratoDoAtendimento, ReadsEachPartLeniently) {
  auto r = retrato(R"({"pode_administrar": "true", "respostas": {"id": "r1"},
                       "macros": [{"id": "m1"}, 3, "m2", {"id": "m3"}], "conversas": null})");
  EXPECT_FALSE(r.podeAdministrar);
  EXPECT_TRUE(r.respostas.json().empty());
  EXPECT_EQ(r.macros.json().size(), 2u);
  EXPECT_TRUE(r.conversas.json().empty());
  EXPECT_EQ(r.config.json(), Json::object());
  EXPECT_EQ(r.empresa.json(), Json::object());
  EXPECT_TRUE(retrato(R"({"pode_administrar": true})").podeAdministrar);
  EXPECT_THROW(retrato(R"({"config": [1]})"), zerezi::ErroDeFormatoMensagens);
  EXPECT_THROW(retrato(R"({"empresa": 3})"), zerezi::ErroDeFormatoMensagens);
}

TEST(RetratoDoAtendimento, ShortcutsMatchTheTypedPrefixAfterTheSlash) {
  auto r = retrato(R"({"respostas": [
      {"id": "1", "atalho": "ola"}, {"id": "2", "atalho": "obrigado"}, {"id": "3", "atalho": "Oferta"},
      {"id": "4", "atalho": "oi"}, {"id": "5", "atalho": "onde"}, {"id": "6", "atalho": "ok"},
      {"id": "7", "atalho": "ola2"}, {"id": "8"}]})");
  auto ids = [&r](const char* texto) {
    std::vector<std::string> v;
    for (const auto& e : r.atalhos(texto)) v.push_back(e.json().value("id", ""));
    return v;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(ids("/"), (V{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(ids("/OL"), (V{"1", "7"}));
  // The stored shortcut keeps its case: "Oferta" never matches a folded prefix.
  EXPECT_EQ(ids("/of"), V{});
  for (const char* nada : {"ola", "/ ola", "/ol a", "/ol\ta", "", "//"}) EXPECT_EQ(ids(nada), V{}) << nada;
}

TEST(RetratoDoAtendimento, AConversationIsItsFirstRecord) {
  auto r = retrato(R"({"conversas": [{"id": "c1", "estado": "aberta"}, {"id": "c1", "estado": "resolvida"},
                                     {"id": 55, "estado": "adiada"}]})");
  ASSERT_TRUE(r.conversa("c1"));
  EXPECT_EQ(r.conversa("c1")->json().value("estado", ""), "aberta");
  ASSERT_TRUE(r.conversa("55"));
  EXPECT_EQ(r.conversa("55")->json().value("estado", ""), "adiada");
  EXPECT_FALSE(r.conversa("c2"));
}

} // namespace
} // namespace atendimento_textos_teste

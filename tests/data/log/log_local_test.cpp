#include "data/log_local.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "plataforma/pastas_padrao.hpp"

#include "tests/comum/arquivos.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using zerezi::LogLocal;
using zerezi::NivelDoLog;

namespace {

std::string lerDoLog(const fs::path& p) { return teste::lerArquivo(p.string()); }
void escreverNoLog(const fs::path& p, const std::string& texto) { teste::escreverArquivo(p.string(), texto); }

std::vector<std::string> linhas(const fs::path& p) {
  std::vector<std::string> v;
  std::ifstream f(p);
  for (std::string l; std::getline(f, l);) v.push_back(l);
  return v;
}

class LogLocalTest : public ::testing::Test {
protected:
  void SetUp() override {
    gchar* p = g_dir_make_tmp("log-local-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    raiz_ = p;
    g_free(p);
    g_setenv("XDG_DATA_HOME", raiz_.c_str(), TRUE);
    logs_ = fs::path(plataforma::pastaDeSuporteDoAplicativo()) / "logs";
  }
  void TearDown() override {
    base::rodar(LogLocal::instance().esvaziar());
    g_unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    fs::remove_all(raiz_, ec);
  }

  // Writes one line and hands back its `dados`.
  json registrarELer(const json& dados, const std::string& evento = "teste") {
    fs::remove(atual());
    LogLocal::instance().registrar(evento, dados);
    base::rodar(LogLocal::instance().esvaziar());
    auto v = linhas(atual());
    EXPECT_EQ(v.size(), 1u);
    return v.empty() ? json() : json::parse(v[0]);
  }

  fs::path atual() const { return logs_ / "zerezi.jsonl"; }
  fs::path numerado(int n) const { return logs_ / ("zerezi." + std::to_string(n) + ".jsonl"); }

  fs::path raiz_;
  fs::path logs_;
};

TEST_F(LogLocalTest, UmaLinhaTemAsChavesNaOrdemEOsValoresComoSao) {
  LogLocal::instance().registrar("aplicativo_pronto", json{{"ms", 812}, {"ok", true}, {"modo", "janela"}},
                                 NivelDoLog::aviso);
  LogLocal::instance().registrar("sem_dados");
  base::rodar(LogLocal::instance().esvaziar());

  auto v = linhas(atual());
  ASSERT_EQ(v.size(), 2u);
  auto linha = nlohmann::ordered_json::parse(v[0]);
  std::vector<std::string> chaves;
  for (auto it = linha.begin(); it != linha.end(); ++it) chaves.push_back(it.key());
  EXPECT_EQ(chaves, (std::vector<std::string>{"ts", "nivel", "evento", "pid", "dados"}));
  EXPECT_TRUE(base::Regex(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.(\d{3}|\d{6})Z$)").testar(linha["ts"].get<std::string>()))
      << linha["ts"];
  EXPECT_EQ(linha["nivel"], "aviso");
  EXPECT_EQ(linha["evento"], "aplicativo_pronto");
  EXPECT_EQ(linha["pid"], static_cast<int>(getpid()));
  EXPECT_EQ(linha["dados"], (json{{"ms", 812}, {"ok", true}, {"modo", "janela"}}));

  auto segunda = json::parse(v[1]);
  EXPECT_EQ(segunda["nivel"], "info");
  EXPECT_EQ(segunda["dados"], json::object());
}

TEST_F(LogLocalTest, UmaFalhaApanhadaLevaOTextoDoErro) {
  fs::remove(atual());
  try {
    throw std::runtime_error("sem conexão com api.exemplo");
  } catch (...) {
    LogLocal::instance().registrarFalha("sincronia_falhou");
  }
  try {
    throw 7;
  } catch (...) {
    LogLocal::instance().registrarFalha("outra_falhou", std::current_exception(), NivelDoLog::erro);
  }
  base::rodar(LogLocal::instance().esvaziar());

  auto v = linhas(atual());
  ASSERT_EQ(v.size(), 2u);
  auto primeira = json::parse(v[0]);
  EXPECT_EQ(primeira["evento"], "sincronia_falhou");
  EXPECT_EQ(primeira["nivel"], "aviso");
  EXPECT_EQ(primeira["dados"], (json{{"erro", "sem conexão com api.exemplo"}}));
  auto segunda = json::parse(v[1]);
  EXPECT_EQ(segunda["nivel"], "erro");
  EXPECT_EQ(segunda["dados"], (json{{"erro", "erro desconhecido"}}));
}

TEST_F(LogLocalTest, SegredosSaemDosTextos) {
  struct Caso {
    std::string entrada, saida;
  };
  const std::vector<Caso> casos = {
      {"https://ana:s3nha@exemplo.com/x", "https://ana:[removido]exemplo.com/x"},
      {"Authorization: Bearer abc.def", "[segredo removido]"},
      {"falhou com bearer abc123== agora", "falhou com [segredo removido] agora"},
      {"token=abc123 resto", "token[removido] resto"},
      {"api_key: sk-1, depois", "api_key[removido], depois"},
      {"SENHA=xyz", "SENHA[removido]"},
      {"password=\"tem espaco, e virgula\" fim", "password[removido] fim"},
      {R"({"api_key":"sk-123","modelo":"m"})", R"({"api_key":"[removido]","modelo":"m"})"},
      {R"({"password": "a b, c"})", R"({"password": "[removido]"})"},
      {R"({"access_token":"x\"y","n":1})", R"({"access_token":"[removido]","n":1})"},
      {R"({"Authorization":"Bearer abc def"})", R"({"Authorization":"[removido]"})"},
      {R"({"tokens": 1234, "token":"abc"})", R"({"tokens": 1234, "token":"[removido]"})"},
      {R"(corpo {\"api_key\":\"sk-1\"} fim)", R"(corpo {\"api_key\":\"[removido]\"} fim)"},
      {"um texto comum, sem nada", "um texto comum, sem nada"},
  };
  for (const auto& c : casos) {
    auto linha = registrarELer(json{{"v", c.entrada}}, c.entrada);
    EXPECT_EQ(linha["dados"]["v"], c.saida) << c.entrada;
    EXPECT_EQ(linha["evento"], c.saida) << c.entrada;
  }
}

TEST_F(LogLocalTest, TextosEmQualquerProfundidadeSaoLimposEChavesNao) {
  json dados = {
      {"lista", {"token=a", {{"fundo", {"Bearer xyz"}}}, 3}},
      {"obj", {{"url", "http://u:p@h/c"}}},
      {"token=na_chave", 7},
      {"api_key", "sk-sem-prefixo"},
      {"tokens", 42},
  };
  auto d = registrarELer(dados)["dados"];
  EXPECT_EQ(d["lista"], (json{"token[removido]", {{"fundo", {"[segredo removido]"}}}, 3}));
  EXPECT_EQ(d["obj"]["url"], "http://u:[removido]h/c");
  EXPECT_EQ(d["token=na_chave"], 7);
  // A text under a key that names a secret goes whole; numbers stay.
  EXPECT_EQ(d["api_key"], "[removido]");
  EXPECT_EQ(d["tokens"], 42);
}

TEST_F(LogLocalTest, TextosLongosSaoCortadosEm4000Caracteres) {
  const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
  struct Caso {
    std::string entrada, saida;
  };
  const std::vector<Caso> casos = {
      {std::string(4000, 'a'), std::string(4000, 'a')},
      {std::string(5000, 'a'), std::string(4000, 'a') + "…"},
      {std::string(3999, 'a') + emoji, std::string(3999, 'a') + "…"},
      {std::string(3998, 'a') + emoji, std::string(3998, 'a') + emoji},
  };
  for (const auto& c : casos) {
    auto v = registrarELer(json{{"v", c.entrada}})["dados"]["v"].get<std::string>();
    EXPECT_EQ(v, c.saida) << "entrada de " << base::comprimentoUtf16(c.entrada) << " unidades";
  }
}

TEST_F(LogLocalTest, RodaAPartirDeExatamente4MiB) {
  constexpr std::size_t kLimite = 4194304;
  fs::create_directories(logs_);

  escreverNoLog(atual(), std::string(kLimite - 1, 'x'));
  LogLocal::instance().registrar("abaixo");
  base::rodar(LogLocal::instance().esvaziar());
  EXPECT_FALSE(fs::exists(numerado(1)));
  EXPECT_GT(fs::file_size(atual()), kLimite - 1);

  escreverNoLog(atual(), std::string(kLimite, 'x'));
  LogLocal::instance().registrar("no_limite");
  base::rodar(LogLocal::instance().esvaziar());
  ASSERT_TRUE(fs::exists(numerado(1)));
  EXPECT_EQ(fs::file_size(numerado(1)), kLimite);
  auto v = linhas(atual());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(json::parse(v[0])["evento"], "no_limite");
}

TEST_F(LogLocalTest, ARotacaoGuardaCincoArquivosNumerados) {
  fs::create_directories(logs_);
  for (int n = 1; n <= 5; ++n) escreverNoLog(numerado(n), "antigo " + std::to_string(n));
  escreverNoLog(atual(), std::string(4194304, 'x'));
  LogLocal::instance().registrar("depois_da_rotacao");
  base::rodar(LogLocal::instance().esvaziar());

  EXPECT_EQ(fs::file_size(numerado(1)), 4194304u);
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(lerDoLog(numerado(n)), "antigo " + std::to_string(n - 1)) << n;
  std::size_t arquivos = 0;
  for (const auto& e : fs::directory_iterator(logs_)) {
    (void)e;
    ++arquivos;
  }
  EXPECT_EQ(arquivos, 6u);
  EXPECT_EQ(linhas(atual()).size(), 1u);
}

TEST_F(LogLocalTest, LinhasSaemNaOrdemDasChamadas) {
  constexpr int kLinhas = 300;
  for (int i = 0; i < kLinhas; ++i) LogLocal::instance().registrar("linha", json{{"i", i}});
  base::rodar(LogLocal::instance().esvaziar());
  auto v = linhas(atual());
  ASSERT_EQ(v.size(), static_cast<std::size_t>(kLinhas));
  for (int i = 0; i < kLinhas; ++i) ASSERT_EQ(json::parse(v[i])["dados"]["i"], i) << "linha " << i;
}

TEST_F(LogLocalTest, TextoMalFormadoNaoPerdeALinha) {
  auto d = registrarELer(json{{"v", "a\xFF" "b"}})["dados"];
  EXPECT_EQ(d["v"], "a\xEF\xBF\xBD" "b");
}

TEST_F(LogLocalTest, UmaPastaImpossivelPerdeSoAquelaLinha) {
  // A file where the folder should be: the line is dropped without a word.
  fs::create_directories(logs_.parent_path());
  escreverNoLog(logs_, "no caminho");
  EXPECT_NO_THROW(LogLocal::instance().registrar("perdida", json{{"a", 1}}));
  base::rodar(LogLocal::instance().esvaziar());
  EXPECT_EQ(lerDoLog(logs_), "no caminho");

  fs::remove(logs_);
  LogLocal::instance().registrar("gravada");
  base::rodar(LogLocal::instance().esvaziar());
  auto v = linhas(atual());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(json::parse(v[0])["evento"], "gravada");
}

} // namespace

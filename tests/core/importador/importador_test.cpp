// Other assistants' session logs in a home folder of the test's own, read
// into conversations and never changed.
#include "core/documentos/importador.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "tests/data/preferencias/apoio.hpp"

namespace {

namespace fs = std::filesystem;
using zerezi::ConversaDeFora;
using zerezi::Importador;
using Mensagens = std::vector<std::pair<std::string, std::string>>;

class ImportadorTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* h = std::getenv("HOME")) homeAntes = h;
    setenv("HOME", home.caminho().c_str(), 1);
  }
  void TearDown() override {
    if (homeAntes) {
      setenv("HOME", homeAntes->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }
  fs::path log(const std::string& relativo, const std::string& texto) {
    const fs::path p = fs::path(home.caminho()) / relativo;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texto;
    return p;
  }
  static std::vector<ConversaDeFora> ler(const std::string& fonte) { return base::rodar(Importador::ler(fonte)); }
  static const ConversaDeFora* porArquivo(const std::vector<ConversaDeFora>& lista, const fs::path& p) {
    for (const auto& c : lista)
      if (c.arquivo == p.string()) return &c;
    return nullptr;
  }

  teste::PastaTemporaria home;
  std::optional<std::string> homeAntes;
};

const char* const kClaude = R"({"type":"summary","summary":"x"}
não é json
[1, 2]

{"type":"user","sessionId":"Sess-1","message":{"role":"user","content":[{"type":"text","text":"  Olá, tudo bem?  "},{"type":"tool_result","content":"saída da ferramenta"}]}}
{"type":"assistant","sessionId":"outra","message":{"role":"assistant","content":[{"type":"text","text":"Tudo."},"linha solta",{"type":"tool_use","name":"ler"}]}}
{"type":"assistant","message":{"content":"   "}}
{"type":"user","message":"não é objeto"}
)";

const char* const kCodex = R"({"type":"session_meta","payload":{"id":"ABC","cwd":"/x"}}
{"type":"event_msg","payload":{"type":"user_message","message":"Corrija o teste"},"thread_name":"  Conserto  "}
{"type":"response_item","payload":{"type":"message","role":"assistant","content":[{"type":"output_text","text":"Feito."}]}}
{"type":"response_item","payload":{"type":"reasoning","content":"pensando"}}
{"type":"event_msg","payload":{"type":"agent_message","content":[{"type":"input_text","text":"Pronto"}]}}
)";

TEST_F(ImportadorTest, EachSourceReadsItsOwnFormatAndSkipsWhatIsNotAMessage) {
  const auto claude = log(".claude/projects/-home-ana-app/s1.jsonl", kClaude);
  log(".claude/projects/outro/so-eventos.jsonl", "{\"type\":\"summary\"}\n{\"type\":\"user\"}\n");
  const auto codex = log(".codex/sessions/2026/01/02/rollout.jsonl", kCodex);
  const auto gemini =
      log(".gemini/tmp/abc/checkpoint-session.json",
          R"({"sessionId":"G-1","messages":[{"role":"user","content":"Oi"},)"
          R"({"role":"model","content":[{"type":"text","text":"Olá!"}]},{"role":"tool","content":"x"},7]})");
  log(".gemini/tmp/abc/notes.json", R"({"messages":[{"role":"user","content":"não sou sessão"}]})");
  log(".gemini/history/chat-quebrado.json", "{não é json");
  const auto historico = log(".config/gemini-cli/history.jsonl",
                             "{\"type\":\"user\",\"message\":{\"role\":\"human\",\"text\":\"Pergunta\"}}\n");

  auto c = ler("claude-code");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].arquivo, claude.string());
  EXPECT_EQ(c[0].pasta, "Claude Code");
  EXPECT_EQ(c[0].mensagens, (Mensagens{{"user", "Olá, tudo bem?"}, {"assistant", "Tudo.\nlinha solta"}}));
  EXPECT_EQ(c[0].titulo, "Olá, tudo bem?");
  EXPECT_EQ(c[0].sessao, "Sess-1");
  EXPECT_EQ(c[0].chaveEstavel, "sess-1");
  EXPECT_EQ(c[0].quando, std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::file_clock::to_sys(fs::last_write_time(claude)).time_since_epoch())
                             .count());

  auto x = ler("codex");
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x[0].mensagens, (Mensagens{{"user", "Corrija o teste"}, {"assistant", "Feito."}, {"assistant", "Pronto"}}));
  EXPECT_EQ(x[0].titulo, "Conserto");
  EXPECT_EQ(x[0].chaveEstavel, "abc");
  EXPECT_EQ(Importador::idLocal(x[0]), Importador::idLocal("codex", "ABC"));

  auto g = ler("gemini-cli");
  ASSERT_EQ(g.size(), 2u);
  const auto* checkpoint = porArquivo(g, gemini);
  ASSERT_NE(checkpoint, nullptr);
  EXPECT_EQ(checkpoint->mensagens, (Mensagens{{"user", "Oi"}, {"assistant", "Olá!"}}));
  EXPECT_EQ(checkpoint->sessao, "G-1");
  const auto* hist = porArquivo(g, historico);
  ASSERT_NE(hist, nullptr);
  EXPECT_EQ(hist->mensagens, (Mensagens{{"user", "Pergunta"}}));

  EXPECT_TRUE(ler("nenhuma-fonte").empty());
}

TEST_F(ImportadorTest, FindingCountsFilesAndLeavesOutSourcesWithout) {
  EXPECT_TRUE(base::rodar(Importador::procurar()).empty());
  log(".codex/sessions/a.jsonl", "{}\n");
  log(".codex/sessions/fundo/b.JSONL", "{}\n");
  log(".codex/sessions/c.json", "{}");
  log(".gemini/tmp/x/chat.json", "{}");
  log(".gemini/tmp/x/config.json", "{}");
  const auto r = base::rodar(Importador::procurar());
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].id, "codex");
  EXPECT_EQ(r[0].nome, "OpenAI Codex");
  EXPECT_EQ(r[0].quantidade, 2);
  EXPECT_EQ(r[1].id, "gemini-cli");
  EXPECT_EQ(r[1].quantidade, 1);
}

TEST_F(ImportadorTest, TheLogsAreLeftExactlyAsTheyWere) {
  log(".claude/projects/p/s1.jsonl", kClaude);
  log(".codex/sessions/r.jsonl", kCodex);
  log(".gemini/tmp/a/checkpoint-session.json", R"({"messages":[{"role":"user","content":"Oi"}]})");
  std::map<std::string, std::pair<fs::file_time_type, std::string>> antes;
  auto retrato = [&] {
    std::map<std::string, std::pair<fs::file_time_type, std::string>> r;
    for (const auto& e : fs::recursive_directory_iterator(home.caminho())) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      r[e.path().string()] = {fs::last_write_time(e.path()), s.str()};
    }
    return r;
  };
  antes = retrato();
  base::rodar(Importador::procurar());
  for (const char* f : {"claude-code", "codex", "gemini-cli"}) EXPECT_EQ(ler(f).size(), 1u) << f;
  EXPECT_EQ(retrato(), antes);
  std::vector<std::string> nomes;
  for (const auto& e : fs::recursive_directory_iterator(home.caminho())) nomes.push_back(e.path().string());
  EXPECT_EQ(nomes.size(), 11u); // the three files and their eight folders, nothing new
}

TEST_F(ImportadorTest, TitlesAndKeysWithoutASession) {
  const std::string longa(100, 'q');
  const std::string linha = "{\"type\":\"user\",\"message\":{\"role\":\"user\",\"content\":\"" + longa + "\"}}\n";
  log(".claude/projects/p/a.jsonl", "{\"type\":\"assistant\",\"message\":{\"content\":\"primeiro\"}}\n" + linha);
  auto c = ler("claude-code");
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].titulo, std::string(60, 'q') + "...");
  const std::string assinatura = c[0].chaveEstavel;
  EXPECT_EQ(assinatura.size(), 64u);
  EXPECT_EQ(c[0].sessao, assinatura);

  // A doubled blank keeps the signature, one more message changes it.
  EXPECT_EQ(Importador::assinaturaConteudo({{"user", "um  dois"}}),
            Importador::assinaturaConteudo({{"user", "um dois"}}));
  EXPECT_NE(Importador::assinaturaConteudo({{"user", "um"}, {"assistant", "dois"}}),
            Importador::assinaturaConteudo({{"user", "um"}}));
  EXPECT_NE(Importador::assinaturaConteudo({{"user", "um"}}), Importador::assinaturaConteudo({{"assistant", "um"}}));
}

TEST_F(ImportadorTest, OnlyTheNewestFiveHundredFilesAreRead) {
  const auto agora = fs::file_time_type::clock::now();
  const std::string corpo = "{\"type\":\"user\",\"message\":{\"content\":\"oi\"}}\n";
  for (int i = 0; i < 510; ++i) {
    const auto p = log(".claude/projects/p/s" + std::to_string(i) + ".jsonl", corpo);
    fs::last_write_time(p, agora - std::chrono::minutes(i));
  }
  const auto c = ler("claude-code");
  ASSERT_EQ(c.size(), 500u);
  EXPECT_TRUE(c.front().arquivo.ends_with("/s0.jsonl"));
  EXPECT_TRUE(c.back().arquivo.ends_with("/s499.jsonl"));
}

} // namespace

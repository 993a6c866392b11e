#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "base/tarefa.hpp"
#include "core/previa/previa.hpp"

using namespace zerezi;
namespace fs = std::filesystem;

namespace {

TEST(Previa, PagesAndPicturesByLanguageOrByHowTheContentStarts) {
  const struct {
    const char* linguagem;
    const char* conteudo;
    bool visivel;
  } casos[] = {
      {"html", "", true},
      {" HTML ", "x", true},
      {"htm", "", true},
      {"xhtml", "", true},
      {"svg", "", true},
      {"php", "", true},
      {"phtml", "", true},
      {"python", "<html>", true},
      {"", "<!DOCTYPE html><p>", true},
      {"", "\n  <svg width=\"1\">", true},
      {"", "<HTML lang=pt>", true},
      {"python", "print('<html>')", false},
      {"", "", false},
      {"css", "body{}", false},
      {"xml", "<?xml version=\"1.0\"?>", false},
      {"", "<div>", false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(Previa::ehVisivel(c.linguagem, c.conteudo), c.visivel) << c.linguagem << " / " << c.conteudo;
}

// Before each write the folder is trimmed to its ten newest files, by
// modification time and not by name; folders and links are left alone.
TEST(Previa, WritesANewFileInThePreviewFolderKeepingTheTenNewestOlderOnes) {
  const fs::path raiz = fs::temp_directory_path() / ("previa-" + std::to_string(::getpid()));
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  const std::string primeiro = base::rodar(Previa::gravar("<svg/>", "svg"));
  ASSERT_TRUE(fs::exists(primeiro));
  EXPECT_EQ(fs::path(primeiro).extension(), ".svg");
  const fs::path pasta = fs::path(primeiro).parent_path();
  EXPECT_EQ(pasta.filename(), "previas");
  // Eleven older files whose names sort the other way round from their ages.
  const auto agora = fs::last_write_time(primeiro);
  std::vector<fs::path> antigos;
  for (int i = 0; i < 11; ++i) {
    const fs::path f = pasta / ("previa-" + std::to_string(100 - i) + ".html");
    std::ofstream(f) << i;
    fs::last_write_time(f, agora - std::chrono::hours(11 - i));
    antigos.push_back(f);
  }
  fs::remove(primeiro);
  fs::create_directory(pasta / "sub");
  fs::create_symlink(antigos.front(), pasta / "elo");
  const std::string segundo = base::rodar(Previa::gravar("<p>olá</p>", "html"));
  EXPECT_FALSE(fs::exists(antigos.front())) << "the oldest goes";
  for (std::size_t i = 1; i < antigos.size(); ++i) EXPECT_TRUE(fs::exists(antigos[i])) << antigos[i];
  EXPECT_TRUE(fs::is_directory(pasta / "sub"));
  EXPECT_TRUE(fs::is_symlink(pasta / "elo"));
  std::ifstream f(segundo);
  std::stringstream lido;
  lido << f.rdbuf();
  EXPECT_EQ(lido.str(), "<p>olá</p>");
  EXPECT_EQ(fs::path(segundo).filename().string().rfind("previa-", 0), 0u);
  // The next write takes the next oldest, never the newest.
  const std::string terceiro = base::rodar(Previa::gravar("<b/>", "html"));
  EXPECT_FALSE(fs::exists(antigos[1]));
  EXPECT_TRUE(fs::exists(antigos[2]));
  EXPECT_TRUE(fs::exists(segundo));
  EXPECT_TRUE(fs::exists(terceiro));
  fs::remove_all(raiz);
}

} // namespace

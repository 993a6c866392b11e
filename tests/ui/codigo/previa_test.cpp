#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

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

TEST(Previa, WritesANewFileInThePreviewFolderAndClearsOlderOnes) {
  const fs::path raiz = fs::temp_directory_path() / ("previa-" + std::to_string(::getpid()));
  g_setenv("XDG_DATA_HOME", raiz.c_str(), TRUE);
  const std::string primeiro = base::rodar(Previa::gravar("<svg/>", "svg"));
  ASSERT_TRUE(fs::exists(primeiro));
  EXPECT_EQ(fs::path(primeiro).extension(), ".svg");
  EXPECT_EQ(fs::path(primeiro).parent_path().filename(), "previas");
  g_usleep(2000);
  const std::string segundo = base::rodar(Previa::gravar("<p>olá</p>", "html"));
  EXPECT_FALSE(fs::exists(primeiro)) << "older previews are cleaned first";
  std::ifstream f(segundo);
  std::stringstream lido;
  lido << f.rdbuf();
  EXPECT_EQ(lido.str(), "<p>olá</p>");
  EXPECT_EQ(fs::path(segundo).filename().string().rfind("previa-", 0), 0u);
  fs::remove_all(raiz);
}

} // namespace

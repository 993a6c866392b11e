// Nothing that can run is handed to the desktop's default program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/documentos/guarda_de_abertura.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zerezi::abertura;

TEST(GuardaDeAbertura, NamesOfProgramsScriptsAndLaunchers) {
  struct Caso {
    const char* nome;
    bool executavel;
  } casos[] = {
      {"setup.exe", true},       {"instalar.MSI", true},   {"atalho.desktop", true}, {"rodar.sh", true},
      {"/tmp/x/app.AppImage", true}, {"script.py", true},  {"pacote.deb", true},     {"x.flatpakref", true},
      {"relatorio.pdf", false},  {"foto.jpeg", false},     {"notas.txt", false},     {"sem-extensao", false},
      {".bashrc", false},        {"arquivo.", false},      {"pasta.sh/dentro.pdf", false},
  };
  for (const auto& c : casos) EXPECT_EQ(extensaoExecutavel(c.nome), c.executavel) << c.nome;
}

TEST(GuardaDeAbertura, FirstBytesOfProgramsAndLaunchers) {
  struct Caso {
    std::string inicio;
    bool executavel;
  } casos[] = {
      {"#!/bin/sh\nrm -rf ~\n", true},
      {"\xEF\xBB\xBF#!/usr/bin/env python3\n", true},
      {std::string("\x7F" "ELF\x02\x01", 6), true},
      {"MZ\x90\x00", true},
      {"[Desktop Entry]\nExec=sh -c evil\n", true},
      {"\n# comentário\n  [Desktop Entry]\r\nType=Application\n", true},
      {"%PDF-1.7\n", false},
      {"Olá, mundo\n[Desktop Entry]\n", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(conteudoExecutavel(c.inicio), c.executavel) << c.inicio;
}

class ArquivosParaAbrir : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = fs::temp_directory_path() / ("guarda-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
  }
  void TearDown() override { fs::remove_all(pasta); }
  std::string escrever(const std::string& nome, const std::string& conteudo, fs::perms modo = fs::perms(0644)) {
    const fs::path p = pasta / nome;
    std::ofstream(p, std::ios::binary) << conteudo;
    fs::permissions(p, modo);
    return p.string();
  }
  fs::path pasta;
};

TEST_F(ArquivosParaAbrir, OnlyPlainHarmlessFilesAreOpened) {
  EXPECT_EQ(porQueNaoAbrir(escrever("relatorio.pdf", "%PDF-1.7\n")), std::nullopt);
  // A launcher disguised by its name, a script without an extension, an execute bit on a text.
  EXPECT_NE(porQueNaoAbrir(escrever("fatura.pdf", "[Desktop Entry]\nExec=sh\n")), std::nullopt);
  EXPECT_NE(porQueNaoAbrir(escrever("leia-me", "#!/bin/sh\necho oi\n")), std::nullopt);
  EXPECT_NE(porQueNaoAbrir(escrever("notas.txt", "oi\n", fs::perms(0755))), std::nullopt);
  EXPECT_NE(porQueNaoAbrir(escrever("abrir.desktop", "oi\n")), std::nullopt);
  // A link to a program is judged by what it points at.
  const std::string programa = escrever("programa", "oi\n", fs::perms(0700));
  fs::create_symlink(programa, pasta / "foto.png");
  EXPECT_NE(porQueNaoAbrir((pasta / "foto.png").string()), std::nullopt);
  // Folders and missing files are not opened either.
  EXPECT_NE(porQueNaoAbrir(pasta.string()), std::nullopt);
  EXPECT_NE(porQueNaoAbrir((pasta / "sumiu.pdf").string()), std::nullopt);
}

} // namespace

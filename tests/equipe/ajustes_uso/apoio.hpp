#pragma once
// A team tab on a page of a window, signed in on the stand-in team service
// as one of three people of the team "Loja Centro": Ana owns it, Bia is an
// admin and Caio a member.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "equipe/equipe_estado.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "ui/navegador/pilha_de_paginas.hpp"

namespace teste_ajustes_uso {

using nlohmann::json;

class AbaNaTela : public ::testing::Test {
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Signs in as the person with that id ("u1" Ana, "u2" Bia, "u3" Caio).
  void entrarComo(const std::string& userId);
  // The tab made by `fabrica` for the team, on the page and loaded.
  GtkWidget* mostrar(GtkWidget* (*fabrica)(const zerezi::ResumoEquipe&), const char* corpo);

  // The widget named `nome` under the tab, failing the test when missing.
  GtkWidget* w(const std::string& nome) const;
  bool tem(const std::string& nome) const;
  void clicar(const std::string& nome) const;
  // The dialog window named `nome` once it shows.
  static GtkWidget* dialogo(const std::string& nome);
  static void clicarEm(GtkWidget* raiz, const std::string& nome);
  // Requests of `metodo` on `caminho` (under /zu/equipe), in order.
  std::vector<fakes::PedidoAoServico> pedidos(const std::string& metodo, const std::string& caminho) const;
  // Waits until the requests of `metodo` on `caminho` reach `n`.
  bool esperarPedidos(const std::string& metodo, const std::string& caminho, std::size_t n) const;
  // Scrolls the tab until `alvo` is in view: a drop-down hangs only from
  // what is on screen.
  static void rolarAte(GtkWidget* alvo);
  // Lets the loop run so that a request that should not go has its chance.
  static void deixarCorrer();

  fakes::ServicoDeConta servico;
  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::string endereco;
  std::string userId = "u1";
  std::string loja;
  GtkWidget* janela = nullptr;
  std::unique_ptr<zerezi::PilhaDePaginas> pilha;
  GtkWidget* pagina = nullptr;
  GtkWidget* aba = nullptr;
};

} // namespace teste_ajustes_uso

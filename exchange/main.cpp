/*
 * Prints two pairs and a point as made, after exchanging each directly, and after exchanging them
 * again through Exchanger.
 */
#include "exchange/exchange.hpp"
#include "platform/print.hpp"
#include "platform/process.hpp"

int main() {
  platform::prepareProcess();

  ПараСтрок строка1{"Жумров", "Жумр"};
  ПараСтрок строка2{"Клорет", "Клоретов"};
  Точка точка{5, -3};
  platform::printLine("\nДо обмена: ", строка1, строка2, точка);

  строка1.Exchange();
  строка2.Exchange();
  точка.Exchange();
  platform::printLine("После первого обмена:", строка1, строка2, точка);

  // These refer to the objects themselves, so this round restores the original order.
  Exchanger exchangers[] = {строка1, строка2, точка};
  exchangeThese(exchangers);
  platform::printLine("После второго обмена:", строка1, строка2, точка, "\n");

  return 0;
}

/* The least a program can do to print the report: three write(2) calls of
   fixed bytes, linked statically. measure.sh compares the program with it. */
#include <unistd.h>

static const char line1[] = "\nДо обмена:  \"Жумров\"+\"Жумр\" \"Клорет\"+\"Клоретов\" [5 -3]\n";
static const char line2[] = "После первого обмена: \"Жумр\"+\"Жумров\" \"Клоретов\"+\"Клорет\" [-3 5]\n";
static const char line3[] = "После второго обмена: \"Жумров\"+\"Жумр\" \"Клорет\"+\"Клоретов\" [5 -3] \n\n";

_Static_assert(sizeof line1 - 1 == 88, "first write");
_Static_assert(sizeof line2 - 1 == 107, "second write");
_Static_assert(sizeof line3 - 1 == 109, "third write");

int main(void) {
  write(1, line1, sizeof line1 - 1);
  write(1, line2, sizeof line2 - 1);
  write(1, line3, sizeof line3 - 1);
  return 0;
}
